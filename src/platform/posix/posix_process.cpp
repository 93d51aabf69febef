// The break setting as SIGINT's disposition, and the pause as a sleep.
#include "platform/posix/posix_process.h"

#include <thread>

namespace vornellumbrik::platform {

// sleep_for sleeps on through signals to the full length.
void PosixProcess::pause(std::chrono::milliseconds length) {
  std::this_thread::sleep_for(length);
}

}  // namespace vornellumbrik::platform
