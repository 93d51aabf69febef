// The one write loop of the platform: retried on EINTR, waiting on EAGAIN.
#include "platform/posix/write_fully.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vornellumbrik::platform {
namespace {

// Blocks until `fd` takes more bytes or has an error to report; the write
// that follows says which. 0, or the errno of a poll that failed.
int waitWritable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  while (::poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

int writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      // Nothing taken and no error: a device that will take nothing more.
      // Trying again would only spin.
      return EIO;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (const int error = waitWritable(fd); error != 0) return error;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace vornellumbrik::platform
