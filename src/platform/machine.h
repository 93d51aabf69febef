// One platform as the start-up path sees it: its parts, the requests from
// outside to end the program, the exit status of such an end, and the
// hand-back. Each platform folder builds its own (a terminal, a window, the
// Windows console, memory for the tests).
#pragma once

#include <functional>

#include "platform/platform.h"
#include "platform/termination.h"

namespace vornellumbrik::platform {

class Machine {
 public:
  virtual ~Machine() = default;

  virtual Platform platform() = 0;

  // Hosts the program: runs `program` on the thread this platform wants it on
  // and returns what it returned. A terminal runs it right here; a window runs
  // it on a worker thread while the calling thread serves the window.
  virtual int run(const std::function<int()>& program) { return program(); }

  // What a termination does: called on a platform thread (never inside a
  // signal handler) with the request. One that came before a handler was set
  // is passed on as soon as it is.
  virtual void onTermination(std::function<void(Termination)> handler) = 0;
  // What an output that can no longer be written does: called on the thread
  // that tried to write; the handler does not return (it throws).
  virtual void onOutputClosed(std::function<void()> handler) = 0;

  // The exit status of a run that a termination ended (on POSIX 128 + the
  // signal), and of one whose output could no longer be written.
  virtual int terminationStatus(Termination termination) const = 0;
  virtual int outputClosedStatus() const = 0;

  // Whether output was lost for good (a full disk, an I/O error; not a reader
  // that went away), found as late as the hand-back: such a run ends as one
  // whose output could no longer be written, whatever ended it before.
  virtual bool outputLost() const { return false; }

  // Hands everything back: the display and keyboard modes, the sound device,
  // the threads. Safe to call twice.
  virtual void close() = 0;
};

}  // namespace vornellumbrik::platform
