// Whole writes to a POSIX descriptor: every byte goes out, or the write says
// why not.
#pragma once

#include <string_view>

namespace vornellumbrik::platform {

// Writes all of `bytes` to `fd`. A write that a signal interrupts (EINTR) or
// cuts short goes on with the rest; a non-blocking descriptor that is full
// (EAGAIN) is waited on until it takes more, without a timeout. Returns 0
// once every byte went out, or the errno with which the descriptor can no
// longer be written (EPIPE, EIO, EBADF, ...); how much went out before is
// not known. SIGPIPE is the caller's concern: ignored or blocked, a vanished
// reader is reported as EPIPE.
[[nodiscard]] int writeFully(int fd, std::string_view bytes);

}  // namespace vornellumbrik::platform
