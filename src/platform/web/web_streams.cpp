// The web machine's standard streams: the host's reads and writes.
#include "platform/web/web_streams.h"

#include <span>

#include "platform/web/web_host.h"

namespace vornellumbrik::platform {

WebStreams::WebStreams(bool console, OutputCharset charset)
    : console_(console), encoder_(charset) {}

InputByte WebStreams::readInputByte() {
  if (inNext_ < inEnd_) return {InputStatus::byte, inBuffer_[inNext_++]};
  if (endOfInput_ || console_) return {InputStatus::endOfInput, 0};
  flush();
  const int n = web::readInput(inBuffer_);
  if (n > 0) {
    inNext_ = 0;
    inEnd_ = static_cast<std::size_t>(n);
    return {InputStatus::byte, inBuffer_[inNext_++]};
  }
  if (n < 0) {
    // Nothing yet: the host's loop runs meanwhile (a signal, a tone).
    web::sleep(kInputRetryMilliseconds);
    return {InputStatus::interrupted, 0};
  }
  endOfInput_ = true;
  return {InputStatus::endOfInput, 0};
}

void WebStreams::writeOutput(std::span<const std::uint8_t> bytes) {
  if (writeError_ || closed_) return;
  encoder_.encode(bytes, outBuffer_);
  if (outBuffer_.size() >= kOutputLimit) flush();
}

bool WebStreams::writePending() {
  const std::span<const std::uint8_t> bytes(
      reinterpret_cast<const std::uint8_t*>(outBuffer_.data()), outBuffer_.size());
  writeError_ = web::writeOutput(bytes);
  outBuffer_.clear();
  return !writeError_;
}

void WebStreams::flush() {
  if (writeError_ || closed_ || outBuffer_.empty()) return;
  if (!writePending() && onWriteFailed_) onWriteFailed_();
}

void WebStreams::close() {
  if (closed_) return;
  encoder_.finish(outBuffer_);
  if (!writeError_ && !outBuffer_.empty()) writePending();
  closed_ = true;
}

}  // namespace vornellumbrik::platform
