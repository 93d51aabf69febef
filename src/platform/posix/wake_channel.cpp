// The wake channel's descriptors: their opening, the handler-safe write, the
// reads.
#include "platform/posix/wake_channel.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace vornellumbrik::platform {

OpenResult<WakeChannel> WakeChannel::open(Carries carries) {
  FileDescriptor read;
  FileDescriptor write;
  if (carries == Carries::bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      read.reset(ends[0]);
      write.reset(ends[1]);
    }
  } else {
    // The eventfd's single descriptor goes in `read` and `write` stays empty; the other methods
    // tell the two kinds of channel apart by that.
    read.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  }
  if (!read) {
    return OpenResult<WakeChannel>::refused(std::string(carries == Carries::bytes
                                                            ? "cannot open a pipe: "
                                                            : "cannot open an eventfd: ") +
                                            std::strerror(errno));
  }
  return OpenResult<WakeChannel>(
      std::unique_ptr<WakeChannel>(new WakeChannel(std::move(read), std::move(write))));
}

void WakeChannel::wake(std::uint8_t what) const noexcept {
  // A signal handler may run between a failed call and the interrupted code's look at errno, so
  // the value is put back at the end.
  const int savedErrno = errno;
  // EAGAIN: full, and so readable already.
  if (write_) {
    while (::write(write_.get(), &what, 1) < 0 && errno == EINTR) {
    }
  } else {
    // An eventfd takes writes of eight bytes, which add to its counter, so `what` is not kept
    // here.
    const std::uint64_t one = 1;
    while (::write(read_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  errno = savedErrno;
}

std::size_t WakeChannel::take(std::span<std::uint8_t> out) const noexcept {
  if (out.empty()) return 0;
  for (;;) {
    ssize_t n = 0;
    if (write_) {
      n = ::read(read_.get(), out.data(), out.size());
    } else {
      std::uint64_t count = 0;
      n = ::read(read_.get(), &count, sizeof count);
      // The read returns 8 and zeroes the counter: three wake-ups give a count of 3 but are
      // reported as a single 0 byte.
      if (n > 0) {
        out[0] = 0;
        n = 1;
      }
    }
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;  // EAGAIN: nothing waits
  }
}

void WakeChannel::drain() const noexcept {
  std::array<std::uint8_t, 256> bytes{};
  if (!write_) {
    take(bytes);
    return;
  }
  // A full buffer may mean more is waiting: 300 bytes are taken as 256, then 44, which ends the
  // loop; after exactly 256, the next take returns 0.
  while (take(bytes) == bytes.size()) {
  }
}

}  // namespace vornellumbrik::platform
