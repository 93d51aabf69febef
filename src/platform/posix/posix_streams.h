// Standard input and output of the real platform. Whether each is the console
// is found once. Input is read through a buffer, waiting in the doorbell so
// that a key event can interrupt the wait; output is gathered, in the chosen
// character set, and written before every wait and at the end.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "charset/output_charset.h"
#include "platform/posix/posix_doorbell.h"
#include "platform/standard_streams.h"

namespace vornellumbrik::platform {

class PosixStreams final : public StandardStreams, public WaitCompanion {
 public:
  // Standard input and output are descriptors 0 and 1 unless given (tests).
  // Output is written in `charset`; input is taken as it comes.
  explicit PosixStreams(PosixDoorbell& doorbell, int input = 0, int output = 1,
                        OutputCharset charset = OutputCharset::codePage866);
  // The same, where the platform has found which stream is the console
  // (a window, where a stream is the console unless it is a file or a pipe).
  PosixStreams(PosixDoorbell& doorbell, int input, int output, OutputCharset charset,
               bool inputIsConsole, bool outputIsConsole);

  bool inputIsConsole() override { return inputIsConsole_; }
  bool outputIsConsole() override { return outputIsConsole_; }
  InputByte readInputByte() override;
  void writeOutput(std::span<const std::uint8_t> bytes) override;

  void beforeWait() override { flush(); }
  // Writes what is gathered; a write that fails for good calls the handler
  // (once; it may throw) and drops all later output.
  void flush();
  // The last write at the end; a failure calls no handler any more, but is
  // kept in writeError() like any other.
  void close();
  // The errno of the write that failed for good (EPIPE for a reader that went
  // away, ENOSPC for a full disk, ...); 0 while every write went out.
  int writeError() const { return writeError_; }
  void onWriteFailed(std::function<void()> handler) { onWriteFailed_ = std::move(handler); }

  // Output gathered beyond this is written at once.
  static constexpr std::size_t kOutputLimit = 64 * 1024;

 private:
  bool writePending();

  PosixDoorbell& doorbell_;
  const int input_;
  const int output_;
  const bool inputIsConsole_;
  const bool outputIsConsole_;
  std::array<std::uint8_t, 4096> inBuffer_{};
  std::size_t inNext_ = 0;
  std::size_t inEnd_ = 0;
  bool endOfInput_ = false;
  OutputEncoder encoder_;
  std::string outBuffer_;
  bool failed_ = false;
  int writeError_ = 0;
  bool closed_ = false;
  std::function<void()> onWriteFailed_;
};

}  // namespace vornellumbrik::platform
