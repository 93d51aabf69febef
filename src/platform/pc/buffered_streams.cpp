// The buffers of the standard streams; the reads and writes are the
// platform's.
#include "platform/pc/buffered_streams.h"

#include <algorithm>

namespace vornellumbrik::platform {

BufferedStreams::BufferedStreams(OutputCharset charset, bool inputIsConsole, bool outputIsConsole)
    : inputIsConsole_(inputIsConsole), outputIsConsole_(outputIsConsole), encoder_(charset) {}

InputByte BufferedStreams::readInputByte() {
  if (inNext_ < inEnd_) return {InputStatus::byte, inBuffer_[inNext_++]};
  if (endOfInput_) return {InputStatus::endOfInput, 0};
  const Read read = readInput(inBuffer_);
  switch (read.status) {
    case InputStatus::byte:
      // A read that reports bytes but brings none is taken as the end, so no byte is handed out
      // that the buffer does not hold.
      if (read.count == 0) break;
      inNext_ = 0;
      inEnd_ = std::min(read.count, inBuffer_.size());
      return {InputStatus::byte, inBuffer_[inNext_++]};
    // An interruption leaves endOfInput_ unset, so the next call asks the platform again.
    case InputStatus::interrupted:
      return {InputStatus::interrupted, 0};
    case InputStatus::endOfInput:
      break;
  }
  endOfInput_ = true;
  return {InputStatus::endOfInput, 0};
}

void BufferedStreams::writeOutput(std::span<const std::uint8_t> bytes) {
  if (failed_ || closed_) return;
  encoder_.encode(bytes, outBuffer_);
  if (outBuffer_.size() >= kOutputLimit) flush();
}

// Requires failed_ to be false, since the result overwrites it. The buffer is emptied even when
// the write fails.
bool BufferedStreams::writePending() {
  failed_ = !writeAll(outBuffer_);
  outBuffer_.clear();
  return !failed_;
}

void BufferedStreams::flush() {
  if (failed_ || closed_ || outBuffer_.empty()) return;
  // By now failed_ is set and the buffer is empty, so a handler that throws or writes again cannot
  // cause a second report.
  if (!writePending() && onWriteFailed_) onWriteFailed_();
}

void BufferedStreams::close() {
  if (closed_) return;
  // The encoder finishes before the last write, so that whatever it still appends goes out too.
  encoder_.finish(outBuffer_);
  if (!failed_ && !outBuffer_.empty()) writePending();
  closed_ = true;
  inputClosed();
}

}  // namespace vornellumbrik::platform
