// The one write loop of the platform: retried on EINTR, waiting on EAGAIN.
#include "platform/posix/write_fully.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vornellumbrik::platform {
namespace {

[[noreturn]] void fail(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Blocks until `fd` takes more bytes or has an error to report; the write
// that follows says which.
void waitWritable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  while (::poll(&p, 1, -1) < 0) {
    if (errno != EINTR) fail(errno, "poll");
  }
}

}  // namespace

void writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0) {
      // Nothing taken and no error: a device that will take nothing more.
      // Trying again would only spin.
      fail(EIO, "write");
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitWritable(fd);
    } else if (errno != EINTR) {
      fail(errno, "write");
    }
  }
}

}  // namespace vornellumbrik::platform
