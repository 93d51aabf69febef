// The pause of the Windows process services.
#include "platform/windows/windows_process.h"

#include <thread>

namespace vornellumbrik::platform {

void WindowsProcess::pause(std::chrono::milliseconds length) {
  std::this_thread::sleep_for(length);
}

}  // namespace vornellumbrik::platform
