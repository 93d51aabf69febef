// Typed text interleaved with what terminals send between its characters
// (keys' sequences, answers, mouse reports, strings, control bytes, a lone
// Esc), the whole stream cut into reads anywhere: the decoder delivers the
// typed text exactly, character for character, and every other key as it
// would alone. A read boundary inside a UTF-8 character or a sequence must
// wait for the rest; it never splits one into keys, loses a character or
// makes one up.
//
// The input is a script: a first byte that sets the decoder up, then pairs
// of bytes, each one item (a character of text, or an entry of the table of
// sequences) and where the read boundary falls inside it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page_866.h"
#include "platform/posix/terminal_decoder.h"
#include "platform/posix/terminal_key_sequences.h"

using vornellumbrik::platform::KeySequence;
using vornellumbrik::platform::stNormalKeypadKeys;
using vornellumbrik::platform::TerminalDecoder;
using vornellumbrik::platform::TerminalToken;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// What terminals send beside text, each decoded alone to no character of
// text: every one is whole, so that what follows it starts afresh.
constexpr std::string_view kSequences[] = {
    "\x1b[A",
    "\x1bOB",
    "\x1b[1;5D",
    "\x1b[1;2C",
    "\x1b[H",
    "\x1b[F",
    "\x1b[2~",
    "\x1b[3~",
    "\x1b[5;5~",
    "\x1b[6~",
    "\x1b[15~",
    "\x1b[24;2~",
    "\x1bOP",
    "\x1bOw",
    "\x1b[[A",
    "\x1b[Z",
    "\x1b[13u",
    "\x1b[97;5u",
    "\x1b[97;3u",
    "\x1b[97;1:3u",
    // st's editing keys, unknown sequences where st's own are not taken.
    "\x1b[4h",
    "\x1b[P",
    "\x1b[J",
    "\x1b[2J",
    // Alt with a key, control bytes.
    "\x1bx",
    "\x1b\r",
    "\r",
    "\t",
    "\x7f",
    "\x08",
    "\x03",
    "\x1a",
    // Answers and reports nobody typed.
    "\x1b[?62;22c",
    "\x1b[?1u",
    "\x1bP1$r2 q\x1b\\",
    "\x1b]12;rgb:ffff/0000/0000\a",
    "\x1b]11;rgb:0000/0000/0000\x1b\\",
    "\x1b[<64;10;5M",
    "\x1b[<0;1;1m",
    "\x1b_ignored\x1b\\",
    "\x1b[?1049h",
    "\x1b[>0;10;1c",
    // A lone Esc: the read ends with it, and the escape timeout follows.
    "\x1b",
    // st's Ctrl+Delete, which elsewhere begins a mouse report of three bytes
    // more: only where st's own sequences are taken.
    "\x1b[M",
};
constexpr std::size_t kLoneEscape = std::size(kSequences) - 2;

// The text's alphabet: printable ASCII and code page 866's upper half, but
// for its 0E0h (р), the character code of the grey keys.
std::uint8_t textCharacter(std::uint8_t selector) {
  std::uint8_t c = static_cast<std::uint8_t>(0x20 + selector % (0x7F - 0x20 + 0x7F));
  if (c >= 0x7F) c = static_cast<std::uint8_t>(c + 1);  // past DEL, into 80h..FEh
  if (c == 0xE0) c = 0xE1;
  return c;
}

std::string utf8(std::uint8_t cp866) {
  char out[4];
  const std::size_t n =
      vornellumbrik::appendUtf8(vornellumbrik::unicodeFromCodePage866(cp866), out, 0);
  return {out, n};
}

// A token as a string, so that whole streams of them compare.
void describe(const TerminalToken& t, std::string& out) {
  out += static_cast<char>(t.kind);
  if (t.kind == TerminalToken::Kind::key) {
    const auto& s = t.key.stroke;
    out += static_cast<char>(s.scanCode);
    out += static_cast<char>(s.character);
    out += static_cast<char>(s.released | s.ctrl << 1 | s.alt << 2 | s.shift << 3);
    if (t.key.buffered) {
      out += static_cast<char>(t.key.buffered->character);
      out += static_cast<char>(t.key.buffered->scanCode);
    }
  } else {
    out += std::to_string(t.row) + ';' + std::to_string(t.column) + ';' + std::to_string(t.flags) +
           ';' + std::to_string(t.shape) + ';' + t.colour;
  }
  out += '|';
}

// The characters of text among the key presses.
void typedText(const std::vector<TerminalToken>& tokens, std::string& out) {
  for (const TerminalToken& t : tokens) {
    if (t.kind != TerminalToken::Kind::key || !t.key.buffered) continue;
    const std::uint8_t c = t.key.buffered->character;
    if (c >= 0x20 && c != 0x7F && c != 0xE0) out += static_cast<char>(c);
  }
}

struct Setup {
  std::uint8_t backspace;
  bool releases;
  bool stKeys;
};

TerminalDecoder makeDecoder(const Setup& setup) {
  std::vector<KeySequence> keys;
  if (setup.stKeys) keys.assign(stNormalKeypadKeys().begin(), stNormalKeypadKeys().end());
  TerminalDecoder decoder(setup.backspace, vornellumbrik::TerminalCharset::utf8, keys);
  decoder.setReportsReleases(setup.releases);
  return decoder;
}

void feed(TerminalDecoder& decoder, std::string_view bytes, std::vector<TerminalToken>& out) {
  decoder.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, out);
  check(decoder.partialSize() <= TerminalDecoder::kMaxSequence);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Setup setup{(data[0] & 1) != 0 ? std::uint8_t{0x08} : std::uint8_t{0x7F},
                    (data[0] & 2) != 0, (data[0] & 4) != 0};
  const std::span<const std::uint8_t> script(data + 1, size - 1);

  TerminalDecoder decoder = makeDecoder(setup);
  std::vector<TerminalToken> tokens;
  std::string expected;  // each item's tokens, decoded alone
  std::string typed;     // the text, in code page 866
  std::string pending;   // the bytes not yet read
  for (std::size_t at = 0; at + 1 < script.size(); at += 2) {
    const std::uint8_t what = script[at];
    const std::uint8_t cut = script[at + 1];
    std::string bytes;
    bool timeout = false;
    if (what < 0x80) {
      const std::uint8_t c = textCharacter(what);
      typed += static_cast<char>(c);
      bytes = utf8(c);
    } else {
      const std::size_t index = (what - 0x80u) % (std::size(kSequences) - (setup.stKeys ? 0 : 1));
      bytes = kSequences[index];
      timeout = index == kLoneEscape || (cut & 0x80) != 0;
    }
    TerminalDecoder alone = makeDecoder(setup);
    std::vector<TerminalToken> itsTokens;
    feed(alone, bytes, itsTokens);
    alone.flush(itsTokens);
    for (const TerminalToken& t : itsTokens) describe(t, expected);

    // A read ends `cut` bytes into the item (or before it), another at its
    // end where the escape timeout follows.
    const std::size_t split = (cut & 0x7F) % (bytes.size() + 1);
    pending += bytes.substr(0, split);
    if (split < bytes.size() || (cut & 0x40) != 0) {
      feed(decoder, pending, tokens);
      pending.clear();
    }
    pending += bytes.substr(split);
    if (timeout) {
      feed(decoder, pending, tokens);
      pending.clear();
      decoder.flush(tokens);
      check(!decoder.hasPartial());
    }
  }
  feed(decoder, pending, tokens);
  decoder.flush(tokens);
  check(!decoder.hasPartial());

  std::string text;
  typedText(tokens, text);
  check(text == typed);
  std::string got;
  for (const TerminalToken& t : tokens) describe(t, got);
  check(got == expected);
  return 0;
}
