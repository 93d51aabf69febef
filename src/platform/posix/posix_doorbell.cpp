// The eventfd doorbell: a ring, and the poll that the companions' wait sleeps in.
#include "platform/posix/posix_doorbell.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace vornellumbrik::platform {

// Turns an eventfd counter into a wakeup: ring adds to it, and poll sleeps until it is nonzero, a
// second descriptor has an event or the deadline passes. waitFor gives poll to serveCompanions as
// the way to sleep and keeps its last answer. The counter holds its value, so a ring that comes
// before the wait still ends it.
PosixDoorbell::PosixDoorbell() {
  eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (eventFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

PosixDoorbell::~PosixDoorbell() {
  ::close(eventFd_);
}

void PosixDoorbell::ring() {
  const std::uint64_t one = 1;
  // EAGAIN only when the counter is full, that is when it has rung already.
  [[maybe_unused]] const ssize_t n = ::write(eventFd_, &one, sizeof one);
}

PosixDoorbell::Woken PosixDoorbell::waitFor(int fd) {
  Woken woken = Woken::rang;
  serveCompanions([&](Deadline deadline) {
    const std::optional<Woken> w = poll(deadline, fd);
    if (w) woken = *w;
    return w.has_value();
  });
  return woken;
}

std::optional<PosixDoorbell::Woken> PosixDoorbell::poll(Deadline deadline, int fd) {
  int timeout = -1;
  if (deadline) {
    // Rounded up: 0.3 ms left sleeps 1 ms instead of spinning on a timeout of 0. A deadline
    // already past gives 0, a check without sleeping.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    timeout = static_cast<int>(std::max<long long>(0, left.count()));
  }
  pollfd fds[2] = {{eventFd_, POLLIN, 0}, {fd, POLLIN, 0}};
  const int ready = ::poll(fds, fd >= 0 ? 2 : 1, timeout);
  if (ready < 0 && errno != EINTR) {
    throw std::system_error(errno, std::generic_category(), "poll");
  }
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
    std::uint64_t count = 0;
    // One read takes the whole count back to 0, so three rings before a wait wake it once.
    [[maybe_unused]] const ssize_t n = ::read(eventFd_, &count, sizeof count);
    return Woken::rang;
  }
  if (ready > 0 && fd >= 0 && fds[1].revents != 0) return Woken::readable;
  return std::nullopt;
}

}  // namespace vornellumbrik::platform
