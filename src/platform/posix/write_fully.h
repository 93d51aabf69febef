// Whole writes to a POSIX descriptor: every byte goes out, or the write throws.
#pragma once

#include <string_view>

namespace vornellumbrik::platform {

// Writes all of `bytes` to `fd`. A write that a signal interrupts (EINTR) or
// cuts short goes on with the rest; a non-blocking descriptor that is full
// (EAGAIN) is waited on until it takes more, without a timeout. Throws
// std::system_error with the errno when the descriptor can no longer be
// written (EPIPE, EIO, EBADF, ...); how much went out before is not known.
// SIGPIPE is the caller's concern: ignored or blocked, a vanished reader is
// reported as EPIPE.
void writeFully(int fd, std::string_view bytes);

}  // namespace vornellumbrik::platform
