// The pause of the Windows process services.
#include "platform/win32/win32_process.h"

#include <thread>

namespace vornellumbrik::platform {

void Win32Process::pause(std::chrono::milliseconds length) {
  std::this_thread::sleep_for(length);
}

}  // namespace vornellumbrik::platform
