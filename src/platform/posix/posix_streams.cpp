// Standard input and output of the real platform: a buffered read that gives
// way to the doorbell, and gathered output written whole.
#include "platform/posix/posix_streams.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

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
    : doorbell_(doorbell),
      input_(input),
      output_(output),
      inputIsConsole_(inputIsConsole),
      outputIsConsole_(outputIsConsole),
      encoder_(charset) {}

InputByte PosixStreams::readInputByte() {
  if (inNext_ < inEnd_) return {InputStatus::byte, inBuffer_[inNext_++]};
  if (endOfInput_) return {InputStatus::endOfInput, 0};
  // When a ring and input come together, the bytes stay unread in the descriptor for the next
  // call.
  if (doorbell_.waitFor(input_) == PosixDoorbell::Woken::rang) return {InputStatus::interrupted, 0};
  const ssize_t n = ::read(input_, inBuffer_.data(), inBuffer_.size());
  if (n > 0) {
    inNext_ = 0;
    inEnd_ = static_cast<std::size_t>(n);
    return {InputStatus::byte, inBuffer_[inNext_++]};
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {InputStatus::interrupted, 0};
  // The end, or an input that can no longer be read: nothing more will come.
  endOfInput_ = true;
  return {InputStatus::endOfInput, 0};
}

void PosixStreams::writeOutput(std::span<const std::uint8_t> bytes) {
  if (failed_ || closed_) return;
  encoder_.encode(bytes, outBuffer_);
  if (outBuffer_.size() >= kOutputLimit) flush();
}

bool PosixStreams::writePending() {
  try {
    writeFully(output_, outBuffer_);
  } catch (const std::system_error& e) {
    failed_ = true;
    writeError_ = e.code().value();
  }
  // Emptied after a failure too, since part may already be out and nothing is retried.
  outBuffer_.clear();
  return !failed_;
}

void PosixStreams::flush() {
  if (failed_ || closed_ || outBuffer_.empty()) return;
  // The handler may throw, so it runs last, with failed_ set and the buffer empty.
  if (!writePending() && onWriteFailed_) onWriteFailed_();
}

void PosixStreams::close() {
  if (closed_) return;
  // Before the emptiness test, so that whatever finish adds is written too.
  encoder_.finish(outBuffer_);
  if (!failed_ && !outBuffer_.empty()) writePending();
  closed_ = true;
}

}  // namespace vornellumbrik::platform
