// The doorbell's ring, and the poll that the companions' wait sleeps in.
#include "platform/posix/posix_doorbell.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace vornellumbrik::platform {

OpenResult<PosixDoorbell> PosixDoorbell::open() {
  OpenResult<WakeChannel> channel = WakeChannel::open();
  if (!channel) return OpenResult<PosixDoorbell>::refused(channel.refusal());
  return OpenResult<PosixDoorbell>(std::make_unique<PosixDoorbell>(std::move(channel).take()));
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
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    timeout = static_cast<int>(std::max<long long>(0, left.count()));
  }
  pollfd fds[2] = {{channel_->fd(), POLLIN, 0}, {fd, POLLIN, 0}};
  const int ready = ::poll(fds, fd >= 0 ? 2 : 1, timeout);
  if (ready < 0 && errno != EINTR) {
    // A bad descriptor (a fault of the program's) or no kernel memory left:
    // no way for a run to end, but a fault, which the last resort reports.
    throw std::system_error(errno, std::generic_category(), "poll");
  }
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
    channel_->drain();
    return Woken::rang;
  }
  if (ready > 0 && fd >= 0 && fds[1].revents != 0) return Woken::readable;
  return std::nullopt;
}

}  // namespace vornellumbrik::platform
