// The descriptor's one close.
#include "platform/posix/file_descriptor.h"

#include <unistd.h>

namespace vornellumbrik::platform {

void FileDescriptor::reset(int fd) noexcept {
  const int closing = std::exchange(fd_, fd < 0 ? -1 : fd);
  if (closing >= 0 && closing != fd_) ::close(closing);
}

}  // namespace vornellumbrik::platform
