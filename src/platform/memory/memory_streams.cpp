// The in-memory standard streams: a given input text, a captured output.
#include "platform/memory/memory_streams.h"

namespace vornellumbrik::platform {

InputByte MemoryStreams::readInputByte() {
  if (interruptAt_ && *interruptAt_ == read_) {
    interruptAt_.reset();
    return InputByte{InputStatus::interrupted, 0};
  }
  if (!input_ || read_ >= input_->size()) return InputByte{InputStatus::endOfInput, 0};
  return InputByte{InputStatus::byte, static_cast<std::uint8_t>((*input_)[read_++])};
}

void MemoryStreams::writeOutput(std::span<const std::uint8_t> bytes) {
  output_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace vornellumbrik::platform
