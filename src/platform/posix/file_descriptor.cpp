// The descriptor's one close.
#include "platform/posix/file_descriptor.h"

#include <unistd.h>

namespace vornellumbrik::platform {

void DescriptorTraits::close(int fd) noexcept {
  ::close(fd);
}

}  // namespace vornellumbrik::platform
