// The web machine's standard streams: the host's reads and writes.
#include "platform/web/web_streams.h"

#include <span>

#include "platform/web/web_host.h"

namespace vornellumbrik::platform {

WebStreams::WebStreams(bool console, OutputCharset charset)
    : BufferedStreams(charset, console, console) {}

WebStreams::Read WebStreams::readInput(std::span<std::uint8_t> into) {
  // The page's keys come through its keyboard, never as standard input.
  if (inputIsConsole()) return {InputStatus::endOfInput};
  // What is gathered goes out before the read, which may sleep.
  flush();
  const int n = web::readInput(into);
  if (n > 0) return {InputStatus::byte, static_cast<std::size_t>(n)};
  if (n < 0) {
    // Nothing yet: the host's loop runs meanwhile (a signal, a tone).
    web::sleep(kInputRetryMilliseconds);
    return {InputStatus::interrupted};
  }
  return {InputStatus::endOfInput};
}

bool WebStreams::writeAll(std::string_view bytes) {
  writeError_ = web::writeOutput(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return !writeError_;
}

}  // namespace vornellumbrik::platform
