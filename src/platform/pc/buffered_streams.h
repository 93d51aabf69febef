// Standard input and output as every real platform keeps them: input taken
// byte by byte from a buffer that the platform's own read fills, output
// gathered in the chosen character set and written whole before every wait
// of the doorbell, whenever it grows past a limit, and at the end. A write
// that fails for good (a pipe whose reader has gone, a full disk) is
// reported once and every later byte is dropped; why it failed is the
// platform's to keep, in its own terms.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "charset/output_charset.h"
#include "platform/pc/wait_companion.h"
#include "platform/standard_streams.h"

namespace vornellumbrik::platform {

class BufferedStreams : public StandardStreams, public WaitCompanion {
 public:
  BufferedStreams(const BufferedStreams&) = delete;
  BufferedStreams& operator=(const BufferedStreams&) = delete;

  bool inputIsConsole() final { return inputIsConsole_; }
  bool outputIsConsole() final { return outputIsConsole_; }
  InputByte readInputByte() final;
  void writeOutput(std::span<const std::uint8_t> bytes) final;

  void beforeWait() final { flush(); }
  // Writes what is gathered; a write that fails for good calls the handler
  // (once; it may throw) and drops all later output.
  void flush();
  // The last write at the end, then the input let go; a failure calls no
  // handler any more, but the platform keeps why, as for any other.
  void close();
  void onWriteFailed(std::function<void()> handler) { onWriteFailed_ = std::move(handler); }

  // Output gathered beyond this is written at once.
  static constexpr std::size_t kOutputLimit = 64 * 1024;
  // What one read of the input takes at most.
  static constexpr std::size_t kInputChunk = 4096;

 protected:
  // Whether each stream is the console is found once, by the platform.
  BufferedStreams(OutputCharset charset, bool inputIsConsole, bool outputIsConsole);
  ~BufferedStreams() override = default;

  // What a read of the input came to.
  struct Read {
    InputStatus status = InputStatus::endOfInput;  // byte: `count` bytes were read
    std::size_t count = 0;
  };
  // Reads what input there is into `into`, waiting for some (in the
  // doorbell's wait, so that a ring gives way with `interrupted`); the end,
  // or an input that can no longer be read, is `endOfInput`, after which it
  // is not asked again.
  virtual Read readInput(std::span<std::uint8_t> into) = 0;
  // Writes all of `bytes`; false when the output can no longer be written,
  // having noted why.
  virtual bool writeAll(std::string_view bytes) = 0;
  // After the last write: a reader of the input the platform runs is let go.
  virtual void inputClosed() {}

 private:
  bool writePending();

  const bool inputIsConsole_;
  const bool outputIsConsole_;
  std::array<std::uint8_t, kInputChunk> inBuffer_{};
  std::size_t inNext_ = 0;
  std::size_t inEnd_ = 0;
  bool endOfInput_ = false;
  OutputEncoder encoder_;
  std::string outBuffer_;
  bool failed_ = false;
  bool closed_ = false;
  std::function<void()> onWriteFailed_;
};

}  // namespace vornellumbrik::platform
