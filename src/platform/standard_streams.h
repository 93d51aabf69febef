// Standard input and output as the console sees them: whether each is the
// console, one byte in, bytes out.
#pragma once

#include <cstdint>
#include <span>

namespace vornellumbrik::platform {

enum class InputStatus : std::uint8_t {
  byte,         // a byte was read
  endOfInput,   // standard input has no more bytes
  interrupted,  // the doorbell rang while waiting: check for key events, then read again
};

struct InputByte {
  InputStatus status = InputStatus::endOfInput;
  std::uint8_t value = 0;
};

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // Both are found once, when the platform is built, and never change.
  virtual bool inputIsConsole() = 0;
  virtual bool outputIsConsole() = 0;
  // One byte of standard input. Waits for it; returns `interrupted` when the
  // doorbell rings meanwhile.
  virtual InputByte readInputByte() = 0;
  // Writes bytes to standard output. A write that can no longer be done (a
  // closed pipe) ends the program quietly through the platform's own path.
  virtual void writeOutput(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace vornellumbrik::platform
