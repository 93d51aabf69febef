// The process services on the Windows console: the break setting is what the
// console's Ctrl+Break event does (while break checking is off, it comes to
// the program as the break key), and a pause is a sleep.
#pragma once

#include "platform/process_services.h"
#include "platform/windows/control_events.h"

namespace vornellumbrik::platform {

class WindowsProcess final : public ProcessServices {
 public:
  explicit WindowsProcess(ControlEvents& events) : events_(events) {}

  void disableBreakChecking() override { events_.catchBreak(); }
  void restoreBreakChecking() override { events_.releaseBreak(); }
  void pause(std::chrono::milliseconds length) override;

 private:
  ControlEvents& events_;
};

}  // namespace vornellumbrik::platform
