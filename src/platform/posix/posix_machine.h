// The real platform on a POSIX system: the terminal as screen and keyboard,
// the standard streams, the sound device as tone generator and time base, the
// print queue, the signals. main builds one and hands `platform()` down.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "charset/output_charset.h"
#include "platform/platform.h"

namespace vornellumbrik::platform {

class PosixMachine {
 public:
  // Finds out which device is the screen and opens what the run needs. A
  // terminal too small for the console is refused: `error` then holds the one
  // line to show, and nothing has been drawn. A redirected standard output
  // is written in `outputCharset`.
  static std::unique_ptr<PosixMachine> open(
      std::string& error, OutputCharset outputCharset = OutputCharset::codePage866);
  virtual ~PosixMachine() = default;

  virtual vornellumbrik::Platform platform() = 0;
  // What a termination signal (SIGTERM, SIGHUP, SIGQUIT) does: called on a
  // platform thread with the signal number, never in the signal handler.
  virtual void onTerminationSignal(std::function<void(int signal)> handler) = 0;
  // What an output that can no longer be written does: called on the thread
  // that tried to write; it does not return (it throws).
  virtual void onOutputClosed(std::function<void()> handler) = 0;
  // Hands everything back: the terminal modes, the keyboard protocol, the
  // sound device, the threads. Safe to call twice.
  virtual void close() = 0;
};

}  // namespace vornellumbrik::platform
