// What the program needs of its process and operating system besides the
// screen, keyboard, streams, printer and sound.
#pragma once

#include <chrono>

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
};

}  // namespace vornellumbrik::platform
