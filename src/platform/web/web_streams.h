// Standard input and output of the web machine. On the page both are the
// console (the page is the screen and the keyboard, and nothing is
// redirected). Under Node.js both are redirected, a batch run: input read
// from the host in pieces, waiting in the host's sleep when none has come
// yet; output gathered and handed to the host as every platform's is.
#pragma once

#include <optional>
#include <string>

#include "charset/output_charset.h"
#include "platform/pc/buffered_streams.h"

namespace vornellumbrik::platform {

class WebStreams final : public BufferedStreams {
 public:
  // `console`: the page's (both streams the console) rather than a batch
  // run's; `charset`: that of a batch run's standard output.
  WebStreams(bool console, OutputCharset charset);

  // The host's name of the write error that stopped the output ("EPIPE",
  // "ENOSPC", ...); nothing while every write went out.
  const std::optional<std::string>& writeError() const { return writeError_; }

  // How long a read waits before it asks the host again when nothing came.
  static constexpr double kInputRetryMilliseconds = 5;

 private:
  Read readInput(std::span<std::uint8_t> into) override;
  bool writeAll(std::string_view bytes) override;

  std::optional<std::string> writeError_;
};

}  // namespace vornellumbrik::platform
