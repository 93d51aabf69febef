// The terminal byte decoder: a short dispatch on the first bytes kept, then
// one small reader for each kind of input (control bytes, text, ESC prefixes,
// CSI and SS3 sequences, the strings that are skipped), each naming PC keys
// through the sequence tables and the PC keyboard.
#include "platform/posix/terminal_decoder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <string_view>
#include <utility>

#include "charset/code_page_866.h"
#include "platform/posix/terminal_key_sequences.h"

namespace vornellumbrik::platform {
namespace {

using namespace pc;

constexpr std::uint8_t kEscByte = 0x1B;
constexpr std::uint8_t kBel = 0x07;

// The code page 866 byte of a character typed as text; nothing for a control
// character or one that code page 866 lacks.
std::optional<std::uint8_t> codePageByte(char32_t c) {
  if (c < 0x20) return std::nullopt;
  return codePage866FromUnicode(c);
}

// One character of typed text, read from the front of the bytes.
struct TypedCharacter {
  std::size_t length = 0;             // 0: the bytes may be a character cut short
  std::optional<char32_t> character;  // nothing: no character, a Meta byte (1 long)
};

// Typed text in UTF-8 (the other sets take one byte a character). A byte
// that cannot start a sequence, or a sequence broken off by a byte that
// cannot continue it (or by the timeout), is no character.
TypedCharacter readUtf8(std::span<const std::uint8_t> in, bool final) {
  const std::uint8_t b = in[0];
  if (b < 0x80) return {1, b};
  const std::size_t length = b >= 0xF0 && b <= 0xF4  ? 4
                             : b >= 0xE0 && b < 0xF0 ? 3
                             : b >= 0xC2 && b < 0xE0 ? 2
                                                     : 0;
  if (length == 0) return {1, std::nullopt};
  char32_t c = b & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= in.size()) return {final ? std::size_t{1} : std::size_t{0}, std::nullopt};
    if ((in[i] & 0xC0) != 0x80) return {1, std::nullopt};
    c = (c << 6) | (in[i] & 0x3Fu);
  }
  return {length, c};
}

// The key of a C0 control byte or DEL, and the modifiers it implies.
KeyChord keyOfControlByte(std::uint8_t b, std::uint8_t backspaceByte) {
  constexpr Modifiers kCtrl{.ctrl = true};
  if (b == backspaceByte || b == 0x7F) return {kBackspace, {}};
  if (b == 0x09) return {kTab, {}};
  if (b == 0x0D) return {kEnter, {}};
  if (b == 0x00) return {kKey2, kCtrl};  // Ctrl + 2 (Ctrl + @, Ctrl + Space)
  // Ctrl with a letter; 08h is Ctrl+H, which is Backspace to every reader.
  if (b <= 0x1A) return {keyOfCharacter(static_cast<char32_t>(b + 0x60)).key, kCtrl};
  // 1Ch-1Fh: Ctrl with \ ] ^ _
  constexpr Key kSymbols[] = {kBackslash, kRightBracket, kKey6, kMinus};
  assert(b >= 0x1C && b - 0x1Cu < std::size(kSymbols));
  return {kSymbols[b - 0x1C], kCtrl};
}

// How a string the terminal sends goes on from `from`: up to its end (BEL or
// ESC \; `at` just past it), broken off by an ESC that starts something else
// (`at` on that ESC), or still open (`at` on the end, or on a last ESC that
// may be the start of ESC \).
struct StringScan {
  enum class How : std::uint8_t { ended, brokenOff, open };
  How how;
  std::size_t at;
};
StringScan scanString(std::span<const std::uint8_t> in, std::size_t from) {
  for (std::size_t at = from; at < in.size(); ++at) {
    if (in[at] == kBel) return {StringScan::How::ended, at + 1};
    if (in[at] != kEscByte) continue;
    if (at + 1 == in.size()) return {StringScan::How::open, at};
    if (in[at + 1] == '\\') return {StringScan::How::ended, at + 2};
    return {StringScan::How::brokenOff, at};
  }
  return {StringScan::How::open, in.size()};
}

// Parameter bytes 30h-3Fh and intermediate bytes 20h-2Fh.
constexpr bool isParameterOrIntermediate(std::uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}
constexpr bool isFinal(std::uint8_t b) {
  return b >= 0x20 && b <= 0x7E;
}

// The parameters of a CSI sequence: up to kMaxParameters, each with up to
// kMaxParts colon-separated parts; -1 where a part is empty or missing.
constexpr std::size_t kMaxParameters = 4;
constexpr std::size_t kMaxParts = 4;
struct Parameters {
  char marker = 0;  // ? > < = before the parameters, or 0
  std::array<std::array<int, kMaxParts>, kMaxParameters> values{};
  std::size_t count = 0;

  int get(std::size_t parameter, std::size_t part = 0, int absent = -1) const {
    if (parameter >= count) return absent;
    const int v = values[parameter][part];
    return v < 0 ? absent : v;
  }
};

Parameters parseParameters(std::span<const std::uint8_t> bytes) {
  Parameters p;
  for (auto& parameter : p.values) parameter.fill(-1);
  auto from = bytes.begin();
  const auto to = bytes.end();
  if (from < to && (*from == '?' || *from == '>' || *from == '<' || *from == '='))
    p.marker = static_cast<char>(*from++);
  std::size_t parameter = 0;
  std::size_t part = 0;
  if (from < to) p.count = 1;
  for (; from < to; ++from) {
    const std::uint8_t b = *from;
    if (b >= '0' && b <= '9') {
      if (parameter < kMaxParameters && part < kMaxParts) {
        int& v = p.values[parameter][part];
        v = std::min((v < 0 ? 0 : v) * 10 + (b - '0'), 0x10FFFF);
      }
    } else if (b == ':') {
      ++part;
    } else if (b == ';') {
      ++parameter;
      part = 0;
      p.count = std::min(parameter + 1, kMaxParameters);
    }
  }
  return p;
}

// Bits of the modifier keys held, for the CSI u modifier events.
std::uint8_t modifierBit(Key key) {
  switch (key) {
    case kLeftShift:
      return 0x01;
    case kRightShift:
      return 0x02;
    case kLeftCtrl:
      return 0x04;
    case kRightCtrl:
      return 0x08;
    case kLeftAlt:
      return 0x10;
    case kRightAlt:
      return 0x20;
    default:
      return 0;
  }
}
Modifiers modifiersFromHeld(std::uint8_t held) {
  return {.shift = (held & 0x03) != 0, .ctrl = (held & 0x0C) != 0, .alt = (held & 0x30) != 0};
}

// The key of a CSI u event: a key of the protocol's own, or the key of its
// character (on the base layout's key where the terminal tells it).
Key keyOfProtocolCode(int code, int base) {
  if (const std::optional<Key> key = protocolKey(code)) return *key;
  if (code < 0x20 || code >= 0xE000) return kNoKey;
  return keyOfCharacter(static_cast<char32_t>(base >= 0x20 && base < 0x7F ? base : code)).key;
}

// The character a CSI u event without Ctrl or Alt types: its text when the
// terminal sent that, otherwise the key's character, shifted here when the
// terminal sent no shifted one. Nothing for the keys that type no text.
std::optional<std::uint8_t> protocolText(Key key, int code, int shifted, int textCode, bool shift) {
  if (textCode >= 0) return codePageByte(static_cast<char32_t>(textCode));
  if (key == kEnter || key == kTab || key == kBackspace || key == kEsc) return std::nullopt;
  if (code < 0x20 || code >= 0xE000) return std::nullopt;
  const auto c = static_cast<char32_t>(code);
  if (!shift) return codePageByte(c);
  return codePageByte(shifted > 0 ? static_cast<char32_t>(shifted) : shiftedCharacter(key, c));
}

}  // namespace

struct TerminalDecoder::Sequence {
  std::uint8_t introducer;  // '[' (CSI) or 'O' (SS3)
  Parameters params;
  char final;

  Modifiers modifiers() const { return modifiersFromParameter(params.get(1, 0, 1)); }
  // The protocol's event type, 3 for a release (1 press, 2 repeat).
  bool released() const { return params.get(1, 1, 1) == 3; }
};

namespace {

// Whether `bytes` read as one CSI or SS3 sequence, ESC [ or ESC O up to its
// final byte, as controlSequence() reads them.
bool isWholeSequence(std::string_view bytes) {
  if (bytes.size() < 3 || bytes.size() > TerminalDecoder::kMaxSequence) return false;
  if (bytes[0] != kEscByte || (bytes[1] != '[' && bytes[1] != 'O')) return false;
  if (bytes[1] == '[' && bytes[2] == '[') return false;  // the Linux console's F1-F5
  for (std::size_t i = 2; i + 1 < bytes.size(); ++i) {
    if (!isParameterOrIntermediate(static_cast<std::uint8_t>(bytes[i]))) return false;
  }
  const auto last = static_cast<std::uint8_t>(bytes.back());
  return last >= 0x40 && last <= 0x7E;
}

}  // namespace

TerminalDecoder::TerminalDecoder(std::uint8_t backspaceByte, TerminalCharset charset,
                                 const std::vector<KeySequence>& terminalKeys)
    : backspaceByte_(backspaceByte), charset_(charset) {
  for (const KeySequence& k : terminalKeys) {
    if (isWholeSequence(k.bytes)) terminalKeys_.push_back(k);
  }
}

TerminalDecoder::Partial TerminalDecoder::partial() const {
  if (pending_.empty()) return Partial::none;
  if (pending_.size() == 1 && pending_[0] == kEscByte && discarding_ == Discarding::nothing) {
    return Partial::escape;
  }
  return Partial::sequence;
}

const KeyChord* TerminalDecoder::terminalKey(Bytes sequence) const {
  for (const KeySequence& k : terminalKeys_) {
    if (std::equal(sequence.begin(), sequence.end(), k.bytes.begin(), k.bytes.end(),
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
      return &k.key;
    }
  }
  return nullptr;
}

void TerminalDecoder::feed(std::span<const std::uint8_t> bytes, std::vector<TerminalToken>& out) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  decodePending(false, out);
}

void TerminalDecoder::flush(std::vector<TerminalToken>& out) {
  decodePending(true, out);
}

void TerminalDecoder::decodePending(bool final, Tokens& out) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t n = decodeOne(Bytes(pending_).subspan(at), final, out);
    assert(n <= pending_.size() - at);
    assert(n > 0 || !final);
    if (n == 0) break;
    at += n;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
  if (std::exchange(cursorReportTaken_, false)) expectCursorReport_ = false;
}

std::size_t TerminalDecoder::decodeOne(Bytes in, bool final, Tokens& out) {
  if (discarding_ != Discarding::nothing) {
    const std::size_t used = discard(in);
    if (discarding_ != Discarding::nothing) {
      if (used > 0 || !final) return used;
      // A string's last ESC, alone at the timeout: whether the Esc key or an
      // end that came too late, the string is over.
      discarding_ = Discarding::nothing;
      return 1;
    }
    if (used > 0) return used;
    // It ended at a byte that is no part of it: that byte is decoded afresh.
  }
  if (in[0] == kEscByte) return escape(in, final, out);
  return plainKey(in, final, {}, out);
}

// A key that stands alone in the byte stream: a control byte or text.
std::size_t TerminalDecoder::plainKey(Bytes in, bool final, Modifiers extra, Tokens& out) {
  assert(in[0] != kEscByte);
  if (in[0] < 0x20 || in[0] == 0x7F) {
    controlByte(in[0], extra, out);
    return 1;
  }
  return text(in, final, extra, out);
}

void TerminalDecoder::controlByte(std::uint8_t b, Modifiers extra, Tokens& out) {
  const KeyChord k = keyOfControlByte(b, backspaceByte_);
  emitKey(k.key, k.mods | extra, std::nullopt, false, out);
}

// A character typed as text, on the key that types it; with Alt (an ESC
// before it) the key alone counts. A byte that is no character is a Meta key
// (8-bit Alt): the byte without its top bit, with Alt.
std::size_t TerminalDecoder::text(Bytes in, bool final, Modifiers extra, Tokens& out) {
  const TypedCharacter typed = charset_ == TerminalCharset::utf8
                                   ? readUtf8(in, final)
                                   : TypedCharacter{1, typedCharacter(charset_, in[0])};
  if (typed.length == 0) return 0;
  if (!typed.character) {
    const auto low = static_cast<std::uint8_t>(in[0] & 0x7F);
    if (low >= 0x20 && low < 0x7F) altKey(low, out);
    return 1;
  }
  const char32_t c = *typed.character;
  const KeyChord on = keyOfCharacter(c);
  emitKey(on.key, on.mods | extra, extra.alt ? std::nullopt : codePageByte(c), false, out);
  return typed.length;
}

// ESC: alone (after the timeout), a prefix for Alt, or the start of a
// sequence or a string.
std::size_t TerminalDecoder::escape(Bytes in, bool final, Tokens& out) {
  if (in.size() == 1) {
    if (!final) return 0;
    emitKey(kEsc, {}, std::nullopt, false, out);
    return 1;
  }
  switch (in[1]) {
    case '[':
    case 'O':
      return controlSequence(in, final, out);
    case ']':  // OSC
    case 'P':  // DCS
    case '_':  // APC
    case '^':  // PM
    case 'X':  // SOS
      return skipString(in, final, out);
    case kEscByte:  // ESC ESC: the first one is the Esc key
      emitKey(kEsc, {}, std::nullopt, false, out);
      return 1;
    default: {  // ESC and a key: that key with Alt
      const std::size_t used = plainKey(in.subspan(1), final, {.alt = true}, out);
      return used == 0 ? 0 : 1 + used;
    }
  }
}

// ESC [ or ESC O, then parameter bytes 30h-3Fh, intermediates 20h-2Fh, and a
// final byte 40h-7Eh. rxvt ends some keys with $ instead.
std::size_t TerminalDecoder::controlSequence(Bytes in, bool final, Tokens& out) {
  const bool csiIntroducer = in[1] == '[';
  if (csiIntroducer && in.size() > 2 && in[2] == '[')
    return linuxConsoleFunctionKey(in, final, out);
  std::size_t at = 2;
  while (at < in.size() && at < kMaxSequence && isParameterOrIntermediate(in[at])) {
    // rxvt ends a shifted key with $ (CSI 3 $); in the terminal's answers
    // (CSI ? ... $ y) it is an intermediate byte.
    if (in[at] == '$' && csiIntroducer && in[2] >= '0' && in[2] <= '9') break;
    ++at;
  }
  if (at >= kMaxSequence) {
    discarding_ = Discarding::controlSequence;  // not a sequence of ours
    return at;
  }
  if (at >= in.size()) {
    if (!final) return 0;
    if (at > 2) return at;  // a sequence cut short: dropped
    altKey(in[1], out);     // ESC [ or ESC O and nothing more: Alt with that key
    return 2;
  }
  // Something that is no part of a sequence came in the middle of one: drop
  // what came before it and decode it afresh.
  if (!isFinal(in[at])) return at;
  // The terminal's own meaning first: st's Ctrl+Del is CSI M, which would
  // otherwise be taken for the start of a mouse report.
  if (const KeyChord* k = terminalKey(in.first(at + 1))) {
    emitKey(k->key, k->mods, std::nullopt, false, out);
    return at + 1;
  }
  if (csiIntroducer && at == 2 && in[at] == 'M') return mouseReport(in, final);
  const Sequence s{in[1], parseParameters(in.subspan(2, at - 2)), static_cast<char>(in[at])};
  if (csiIntroducer) {
    csi(s, out);
  } else {
    ss3(s, out);
  }
  return at + 1;
}

// The Linux console's F1-F5: CSI [ and a letter.
std::size_t TerminalDecoder::linuxConsoleFunctionKey(Bytes in, bool final, Tokens& out) {
  if (in.size() < 4) {
    if (!final) return 0;
    altKey('[', out);
    return 2;
  }
  if (const std::optional<KeyChord> k = linuxConsoleKey(static_cast<char>(in[3]))) {
    emitKey(k->key, k->mods, std::nullopt, false, out);
  }
  return 4;
}

// The old mouse report of X10 and xterm: CSI M and three bytes (the button
// and the position, each 20h more than its number), whatever their values.
// Terminals send it when another program left mouse reporting on.
std::size_t TerminalDecoder::mouseReport(Bytes in, bool final) {
  constexpr std::size_t kLength = 6;
  if (in.size() >= kLength) return kLength;
  return final ? in.size() : 0;  // cut short by the timeout: dropped
}

// A string the terminal sends (OSC, DCS, APC, PM, SOS: answers to queries),
// up to BEL or ESC \. Never a key; but ESC and that character alone, after
// the timeout, are Alt with that key. One broken off by another sequence
// ends there.
std::size_t TerminalDecoder::skipString(Bytes in, bool final, Tokens& out) {
  const StringScan scan = scanString(in, 2);
  if (scan.how == StringScan::How::ended) {
    const std::size_t terminator = in[scan.at - 1] == kBel ? 1 : 2;
    stringAnswer(in[1], in.subspan(2, scan.at - terminator - 2), out);
  }
  if (scan.how != StringScan::How::open) return scan.at;
  if (in.size() >= kMaxSequence) {
    discarding_ = Discarding::string;  // no end in sight: the rest goes as it comes
    return scan.at;
  }
  if (!final) return 0;
  if (in.size() == 2) altKey(in[1], out);
  return in.size();
}

// The answers that come as strings: the cursor's shape (DCS 1 $ r n SP q,
// to DECRQSS for DECSCUSR; 0 $ r says the request was not understood) and
// its colour (OSC 12 ; colour, to OSC 12 ; ?). Any other string is no answer
// of ours.
void TerminalDecoder::stringAnswer(std::uint8_t introducer, Bytes content, Tokens& out) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
  TerminalToken t;
  if (introducer == 'P') {
    constexpr std::string_view kValid = "1$r";
    constexpr std::string_view kShapeRequest = " q";
    if (!text.starts_with(kValid) || !text.ends_with(kShapeRequest)) return;
    const std::string_view number =
        text.substr(kValid.size(), text.size() - kValid.size() - kShapeRequest.size());
    if (number.empty() || number.size() > 2 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return;
    t.kind = TerminalToken::Kind::cursorShape;
    t.shape = std::stoi(std::string(number));
  } else if (introducer == ']') {
    constexpr std::string_view kCursorColour = "12;";
    if (!text.starts_with(kCursorColour) || text.size() == kCursorColour.size()) return;
    const std::string_view colour = text.substr(kCursorColour.size());
    // Only what can be sent back as it came: no control bytes, nothing long.
    if (colour == "?" || colour.size() > 64 ||
        !std::all_of(colour.begin(), colour.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
      return;
    t.kind = TerminalToken::Kind::cursorColour;
    t.colour = std::string(colour);
  } else {
    return;
  }
  out.push_back(std::move(t));
}

// The rest of a sequence or string too long to keep, up to and with its
// end; nothing of it is decoded. A byte that cannot be part of it ends it and
// is left to be decoded afresh, as in a short one.
std::size_t TerminalDecoder::discard(Bytes in) {
  if (discarding_ == Discarding::string) {
    const StringScan scan = scanString(in, 0);
    if (scan.how != StringScan::How::open) discarding_ = Discarding::nothing;
    return scan.at;
  }
  std::size_t at = 0;
  while (at < in.size() && isParameterOrIntermediate(in[at])) ++at;
  if (at == in.size()) return at;
  discarding_ = Discarding::nothing;
  return isFinal(in[at]) ? at + 1 : at;
}

// SS3 final: some terminals put the modifier right after the O (ESC O 5 P).
void TerminalDecoder::ss3(const Sequence& s, Tokens& out) {
  const std::optional<KeyChord> k = ss3FinalKey(s.final);
  if (!k) return;
  const int modifier = s.params.count == 1 ? s.params.get(0, 0, 1) : s.params.get(1, 0, 1);
  emitKey(k->key, modifiersFromParameter(modifier) | k->mods, std::nullopt, false, out);
}

void TerminalDecoder::csi(const Sequence& s, Tokens& out) {
  if (answer(s, out)) return;
  if (s.params.marker != 0) return;  // some other answer: not a key
  if (s.final == 'u' || (s.final == '~' && s.params.get(0) == 27)) {
    protocolKeyEvent(s, out);
  } else if (s.final == '~' || s.final == '^' || s.final == '@' || s.final == '$') {
    numberKey(s, out);
  } else if (const std::optional<KeyChord> k = csiFinalKey(s.final)) {
    emitKey(k->key, s.modifiers() | k->mods, std::nullopt, s.released(), out);
  }
  // Anything else (focus reports, mouse reports and the like) is no key.
}

// The terminal's answers to our queries; false for a sequence that is none.
bool TerminalDecoder::answer(const Sequence& s, Tokens& out) {
  TerminalToken t;
  if (s.params.marker == '?' && s.final == 'u') {
    t.kind = TerminalToken::Kind::keyboardFlags;
    t.flags = s.params.get(0, 0, 0);
  } else if (s.params.marker == '?' && s.final == 'c') {
    t.kind = TerminalToken::Kind::deviceAttributes;
  } else if (s.params.marker == 0 && s.final == 'R' && s.params.count == 2 &&
             (expectCursorReport_ || s.params.get(0, 0, 1) != 1)) {
    // xterm's F3 with modifiers is CSI 1 ; m R: a report of a row other than
    // 1 is always a report (one that came too late is dropped by the caller).
    t.kind = TerminalToken::Kind::cursorReport;
    t.row = s.params.get(0, 0, 1);
    t.column = s.params.get(1, 0, 1);
    cursorReportTaken_ = true;
  } else {
    return false;
  }
  out.push_back(t);
  return true;
}

// CSI code[:shifted[:base]] ; modifiers[:event] ; text u, and xterm's
// modifyOtherKeys form CSI 27 ; modifiers ; code ~.
void TerminalDecoder::protocolKeyEvent(const Sequence& s, Tokens& out) {
  const bool xtermForm = s.final == '~';
  const int code = xtermForm ? s.params.get(2, 0, 0) : s.params.get(0, 0, 0);
  const Key k = keyOfProtocolCode(code, xtermForm ? -1 : s.params.get(0, 2));
  const Modifiers mods = s.modifiers();
  const bool released = s.released();
  if (const std::uint8_t bit = modifierBit(k)) {
    // A modifier key: the watcher sees it with the modifiers held before it.
    const Modifiers before = modifiersFromHeld(modifiersHeld_);
    modifiersHeld_ = released ? static_cast<std::uint8_t>(modifiersHeld_ & ~bit)
                              : static_cast<std::uint8_t>(modifiersHeld_ | bit);
    emitKey(k, before, std::nullopt, released, out);
    return;
  }
  std::optional<std::uint8_t> typed;
  if (!mods.ctrl && !mods.alt) {
    typed = protocolText(k, code, xtermForm ? -1 : s.params.get(0, 1),
                         xtermForm ? -1 : s.params.get(2, 0), mods.shift);
  }
  emitKey(k, mods, typed, released, out);
}

// CSI n ~ with its modifiers, or rxvt's CSI n $ (Shift), ^ (Ctrl), @ (both).
void TerminalDecoder::numberKey(const Sequence& s, Tokens& out) {
  const std::optional<KeyChord> k = tildeKey(s.params.get(0));
  if (!k) return;  // also the bracketed-paste marks 200~ and 201~
  Modifiers rxvt;
  if (s.final == '^' || s.final == '@') rxvt.ctrl = true;
  if (s.final == '$' || s.final == '@') rxvt.shift = true;
  emitKey(k->key, s.modifiers() | rxvt | k->mods, std::nullopt, s.released(), out);
}

// One key press of a terminal that reports no releases (the release follows
// at once), or a press or release of the CSI u protocol.
void TerminalDecoder::emitKey(Key key, Modifiers mods, std::optional<std::uint8_t> typed,
                              bool released, Tokens& out) {
  const std::optional<KeyDelivery> delivery = keyDelivery(key, mods, typed, released);
  if (!delivery) return;
  TerminalToken t{.kind = TerminalToken::Kind::key, .key = *delivery};
  out.push_back(t);
  if (!released && !reportsReleases_) {
    t.key.stroke.released = true;
    t.key.buffered.reset();
    out.push_back(t);
  }
}

// A character typed with Alt: its key, with Shift where the character needs it.
void TerminalDecoder::altKey(std::uint8_t c, Tokens& out) {
  const KeyChord on = keyOfCharacter(c);
  emitKey(on.key, on.mods | Modifiers{.alt = true}, std::nullopt, false, out);
}

}  // namespace vornellumbrik::platform
