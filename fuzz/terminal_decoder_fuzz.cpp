// The terminal key decoder on any byte stream, cut into reads anywhere: it
// never crashes or hangs, keeps no more than one sequence's worth of bytes,
// leaves nothing behind after the escape timeout, and makes the break code
// (character 0, scan code 0) of nothing but the Break key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/posix/terminal_decoder.h"

using vornellumbrik::platform::TerminalDecoder;
using vornellumbrik::platform::TerminalToken;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkEvents(const std::vector<TerminalToken>& events) {
  for (const TerminalToken& e : events) {
    if (e.kind != TerminalToken::Kind::key || !e.key.buffered) continue;
    check(!e.key.stroke.released);
    if (e.key.buffered->character == 0 && e.key.buffered->scanCode == 0)
      check(e.key.stroke.scanCode == 0x46 && e.key.stroke.ctrl);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte sets the decoder up, the second the length of each read.
  const std::uint8_t setup = data[0];
  const std::size_t chunk = 1 + data[1] % 16;
  data += 2;
  size -= 2;

  TerminalDecoder decoder((setup & 1) != 0 ? 0x08 : 0x7F);
  decoder.setReportsReleases((setup & 2) != 0);
  std::vector<TerminalToken> events;
  for (std::size_t at = 0; at < size; at += chunk) {
    decoder.expectCursorReport((setup & 4) != 0);
    const std::size_t n = size - at < chunk ? size - at : chunk;
    decoder.feed({data + at, n}, events);
    check(decoder.partialSize() <= TerminalDecoder::kMaxSequence);
    checkEvents(events);
    events.clear();
    if ((setup & 8) != 0 && (data[at] & 1) != 0) {
      decoder.flush(events);  // an escape timeout between reads
      check(!decoder.hasPartial());
      checkEvents(events);
      events.clear();
    }
  }
  decoder.flush(events);
  check(!decoder.hasPartial());
  checkEvents(events);
  return 0;
}
