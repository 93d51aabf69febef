// Process services in memory: the break setting and the pauses, recorded,
// and an environment of the test's own.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/process_services.h"

namespace vornellumbrik::platform {

class MemoryProcess final : public ProcessServices {
 public:
  void disableBreakChecking() override { breakCheckingOn_ = false; }
  void restoreBreakChecking() override { breakCheckingOn_ = true; }
  void pause(std::chrono::milliseconds length) override { paused_ += length; }
  // Only what the test set: the process's own environment is never read.
  std::optional<std::string> environmentVariable(const char* name) const override {
    const auto found = environment_.find(name);
    if (found == environment_.end()) return std::nullopt;
    return found->second;
  }
  // Sets a variable, or takes it away (nothing).
  void setEnvironmentVariable(const std::string& name, std::optional<std::string> value) {
    if (value) {
      environment_[name] = *value;
    } else {
      environment_.erase(name);
    }
  }

  bool breakCheckingOn() const { return breakCheckingOn_; }
  std::chrono::milliseconds paused() const { return paused_; }

 private:
  bool breakCheckingOn_ = true;
  std::chrono::milliseconds paused_{0};
  std::map<std::string, std::string, std::less<>> environment_;
};

}  // namespace vornellumbrik::platform
