// The process services on the Windows console: the break setting is what the
// console's Ctrl+Break event does (while break checking is off, it comes to
// the program as the break key), and a pause is a sleep.
#pragma once

#include "platform/process_services.h"
#include "platform/win32/control_events.h"

namespace vornellumbrik::platform {

class Win32Process final : public ProcessServices {
 public:
  explicit Win32Process(ControlEvents& events) : events_(events) {}

  void disableBreakChecking() override { events_.catchBreak(); }
  void restoreBreakChecking() override { events_.releaseBreak(); }
  void pause(std::chrono::milliseconds length) override;

 private:
  ControlEvents& events_;
};

}  // namespace vornellumbrik::platform
