// Standard input and output on descriptors: a read that gives way to the
// doorbell, and writes that go on until all is written.
#include "platform/posix/posix_streams.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/write_fully.h"

namespace vornellumbrik::platform {

// Reads input a buffer at a time, and gathers encoded output until the limit, a flush or close
// writes it. readInputByte uses up its buffer before it waits in the doorbell, and that wait
// flushes the output first, so a prompt is out before its answer is awaited. Once a write has
// failed for good, failed_ makes later output vanish.
PosixStreams::PosixStreams(PosixDoorbell& doorbell, int input, int output, OutputCharset charset)
    : PosixStreams(doorbell, input, output, charset, ::isatty(input) == 1, ::isatty(output) == 1) {}

PosixStreams::PosixStreams(PosixDoorbell& doorbell, int input, int output, OutputCharset charset,
                           bool inputIsConsole, bool outputIsConsole)
    : BufferedStreams(charset, inputIsConsole, outputIsConsole),
      doorbell_(doorbell),
      input_(input),
      output_(output) {}

PosixStreams::Read PosixStreams::readInput(std::span<std::uint8_t> into) {
  if (doorbell_.waitFor(input_) == PosixDoorbell::Woken::rang) return {InputStatus::interrupted};
  const ssize_t n = ::read(input_, into.data(), into.size());
  if (n > 0) return {InputStatus::byte, static_cast<std::size_t>(n)};
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {InputStatus::interrupted};
  // The end, or an input that can no longer be read: nothing more will come.
  return {InputStatus::endOfInput};
}

bool PosixStreams::writeAll(std::string_view bytes) {
  writeError_ = writeFully(output_, bytes);
  return writeError_ == 0;
}

}  // namespace vornellumbrik::platform
