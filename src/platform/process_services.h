// What the program needs of its process and operating system besides the
// screen, keyboard, streams, printer and sound.
#pragma once

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace vornellumbrik::platform {

class ProcessServices {
 public:
  virtual ~ProcessServices() = default;
  // The platform's own break handling (on a terminal: what SIGINT does) is
  // saved and switched off, so that a break reaches the program only as a key
  // event; restoreBreakChecking puts it back as it was.
  virtual void disableBreakChecking() = 0;
  virtual void restoreBreakChecking() = 0;
  // A short fixed pause of the dialogue thread.
  virtual void pause(std::chrono::milliseconds length) = 0;
  // The value of one of the process's environment variables; nothing when it
  // is not set (an empty value is a value). The C library's environment
  // unless a platform keeps its own.
  virtual std::optional<std::string> environmentVariable(const char* name) const {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace vornellumbrik::platform
