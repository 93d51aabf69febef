// Process services in memory: the break setting and the pauses, recorded.
#pragma once

#include "platform/process_services.h"

namespace vornellumbrik::platform {

class MemoryProcess final : public ProcessServices {
 public:
  void disableBreakChecking() override { breakCheckingOn_ = false; }
  void restoreBreakChecking() override { breakCheckingOn_ = true; }
  void pause(std::chrono::milliseconds length) override { paused_ += length; }

  bool breakCheckingOn() const { return breakCheckingOn_; }
  std::chrono::milliseconds paused() const { return paused_; }

 private:
  bool breakCheckingOn_ = true;
  std::chrono::milliseconds paused_{0};
};

}  // namespace vornellumbrik::platform
