// Standard input and output of the web machine. On the page both are the
// console (the page is the screen and the keyboard, and nothing is
// redirected). Under Node.js both are redirected, a batch run: input read
// from the host in pieces, waiting in the host's sleep when none has come
// yet; output gathered in the chosen character set and handed to the host
// before every wait and at the end.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "charset/output_charset.h"
#include "platform/pc/wait_companion.h"
#include "platform/standard_streams.h"

namespace vornellumbrik::platform {

class WebStreams final : public StandardStreams, public WaitCompanion {
 public:
  // `console`: the page's (both streams the console) rather than a batch
  // run's; `charset`: that of a batch run's standard output.
  WebStreams(bool console, OutputCharset charset);

  bool inputIsConsole() override { return console_; }
  bool outputIsConsole() override { return console_; }
  InputByte readInputByte() override;
  void writeOutput(std::span<const std::uint8_t> bytes) override;
  void beforeWait() override { flush(); }

  // Called (once, on the dialogue's thread) when standard output can no
  // longer be written; it throws.
  void onWriteFailed(std::function<void()> handler) { onWriteFailed_ = std::move(handler); }
  // Writes what is gathered; a write that fails for good calls the handler
  // and drops all later output.
  void flush();
  // The last write at the end; a failure calls no handler any more.
  void close();
  // The host's name of the write error that stopped the output ("EPIPE",
  // "ENOSPC", ...); nothing while every write went out.
  const std::optional<std::string>& writeError() const { return writeError_; }

  // Output gathered beyond this is written at once.
  static constexpr std::size_t kOutputLimit = 64 * 1024;
  // How long a read waits before it asks the host again when nothing came.
  static constexpr double kInputRetryMilliseconds = 5;

 private:
  bool writePending();

  const bool console_;
  std::array<std::uint8_t, 4096> inBuffer_{};
  std::size_t inNext_ = 0;
  std::size_t inEnd_ = 0;
  bool endOfInput_ = false;
  OutputEncoder encoder_;
  std::string outBuffer_;
  std::optional<std::string> writeError_;
  bool closed_ = false;
  std::function<void()> onWriteFailed_;
};

}  // namespace vornellumbrik::platform
