// The process services on a POSIX system: the break setting is what SIGINT
// does (while break checking is off, it comes to the signal watcher, which
// makes it a Ctrl+Break), and a pause is a sleep.
#pragma once

#include "platform/posix/signal_watcher.h"
#include "platform/process_services.h"

namespace vornellumbrik::platform {

class PosixProcess final : public ProcessServices {
 public:
  explicit PosixProcess(SignalWatcher& signals) : signals_(signals) {}

  void disableBreakChecking() override { signals_.catchInterrupt(); }
  void restoreBreakChecking() override { signals_.releaseInterrupt(); }
  void pause(std::chrono::milliseconds length) override;

 private:
  SignalWatcher& signals_;
};

}  // namespace vornellumbrik::platform
