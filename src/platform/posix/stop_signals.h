// SIGTSTP and SIGCONT as a run that gives its display back for a stop takes
// them: blocked in every thread, at their default actions, and seen on a
// signalfd by the signal watcher's thread, which gives the display back and
// then lets the SIGTSTP that asked for the stop take its own default action
// there. The kernel discards a pending SIGTSTP when a SIGCONT comes, and a
// pending SIGCONT when a stop signal comes; so a stop that a continue has
// overtaken, even while the display was being given back, is gone by the time
// the watcher lets it act, and the process goes on. Stopping by SIGSTOP
// instead, once the display is back, would stop it for ever when the SIGCONT
// had come first.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <utility>

#include "platform/open_result.h"
#include "platform/posix/file_descriptor.h"

namespace vornellumbrik::platform {

class StopSignals {
 public:
  // The signalfd of the two; refused, with the line to show, when there is
  // none to be had. Nothing is changed yet.
  static OpenResult<StopSignals> open();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable while either signal is pending.
  int fd() const { return fd_.get(); }

  // From now on both are blocked in the calling thread, and so in every
  // thread it starts (the watcher's among them; a machine starts its other
  // threads with them blocked already, inside WatchedSignalsBlocked), and at
  // their default actions. Once, before the watcher's thread starts.
  void hold();
  // Their dispositions back as found, and in the calling thread (which
  // should be the one that held them) the mask as it was before any
  // machine blocked them. Safe to call twice, and without hold().
  void release();

  // What the pending signals ask for now: a stop when SIGTSTP is pending
  // (the latest of the two, since each discards the other), otherwise a
  // continue when SIGCONT is.
  enum class Asked : std::uint8_t { nothing, stop, resume };
  Asked asked() const;
  // On the watcher's thread: the stop, by the pending SIGTSTP's own default
  // action, if it is still pending; the process stands still in here until
  // continued. Returns at once when a SIGCONT has discarded it meanwhile. In
  // a process group where the kernel drops that action (an orphaned one, as
  // a program that its terminal started as the session leader is in), the
  // stop is SIGSTOP's.
  void stopIfStillAsked() const;
  // Takes every pending SIGCONT.
  void takeContinues() const;

  // How long a stop by SIGSTOP waits for a continue that overtakes it.
  static constexpr std::chrono::milliseconds kStopGrace{100};

  // Whether a StopSignals holds them (WatchedSignalsBlocked keeps them
  // blocked then).
  static bool held();

 private:
  explicit StopSignals(FileDescriptor fd) : fd_(std::move(fd)) {}

  FileDescriptor fd_;
  bool holding_ = false;
  struct sigaction previousStop_ {};
  struct sigaction previousContinue_ {};
  bool stopWasBlocked_ = false;
  bool continueWasBlocked_ = false;
};

}  // namespace vornellumbrik::platform
