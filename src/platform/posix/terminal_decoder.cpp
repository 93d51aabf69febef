// The terminal byte decoder: the PC keyboard as a table of keys with their
// BIOS codes, the terminal sequences as tables that name those keys, and a
// small parser for UTF-8, ESC prefixes, CSI and SS3 sequences in between.
#include "platform/posix/terminal_decoder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>

#include "charset/code_page_866.h"

namespace vornellumbrik::platform {
namespace {

// ---------------------------------------------------------------------------
// The PC keyboard.
//
// A key is named by its make code (the scan code the keyboard sends when it is
// pressed). The few keys that share a make code with another key carry a high
// byte to tell them apart; the key watcher still sees the shared make code.
using KeyId = std::uint16_t;
constexpr KeyId kNoKey = 0;
constexpr KeyId kEsc = 0x01;
constexpr KeyId kBackspace = 0x0E;
constexpr KeyId kTab = 0x0F;
constexpr KeyId kEnter = 0x1C;
constexpr KeyId kLeftCtrl = 0x1D;
constexpr KeyId kLeftShift = 0x2A;
constexpr KeyId kRightShift = 0x36;
constexpr KeyId kKeypadStar = 0x37;
constexpr KeyId kLeftAlt = 0x38;
constexpr KeyId kSpace = 0x39;
constexpr KeyId kCapsLock = 0x3A;
constexpr KeyId kF1 = 0x3B;
constexpr KeyId kNumLock = 0x45;
constexpr KeyId kScrollLock = 0x46;  // Break with Ctrl
constexpr KeyId kHome = 0x47;
constexpr KeyId kUp = 0x48;
constexpr KeyId kPageUp = 0x49;
constexpr KeyId kKeypadMinus = 0x4A;
constexpr KeyId kLeft = 0x4B;
constexpr KeyId kKeypadCentre = 0x4C;
constexpr KeyId kRight = 0x4D;
constexpr KeyId kKeypadPlus = 0x4E;
constexpr KeyId kEnd = 0x4F;
constexpr KeyId kDown = 0x50;
constexpr KeyId kPageDown = 0x51;
constexpr KeyId kInsert = 0x52;
constexpr KeyId kDelete = 0x53;
constexpr KeyId kF11 = 0x57;
constexpr KeyId kF12 = 0x58;
constexpr KeyId kRightCtrl = 0x11D;
constexpr KeyId kRightAlt = 0x138;
constexpr KeyId kPrintScreen = 0x137;
constexpr KeyId kKeypadSlash = 0x135;
constexpr KeyId kKeypadEnter = 0x11C;
constexpr KeyId kPause = 0x145;  // sends what Ctrl + Num Lock sends

constexpr std::uint8_t makeCode(KeyId key) {
  return static_cast<std::uint8_t>(key & 0xFF);
}

// A BIOS key code: the scan code in the high byte, the character in the low.
using BiosCode = std::uint16_t;
constexpr BiosCode kNoCode = 0xFFFF;

// The BIOS codes of one key, as the enhanced keyboard service gives them. The
// cursor keys give character 0 (not E0h): terminals do not tell the separate
// cursor block from the keypad, and both mean the same to every reader.
struct PcKey {
  KeyId key;
  BiosCode normal, shift, ctrl, alt;
};

// Every key but the letters, which follow one rule (pcKey below). The
// keypad keys come last, so that a character found on both the main block
// and the keypad is taken as the main block's.
constexpr PcKey kPcKeys[] = {
    {kEsc, 0x011B, 0x011B, 0x011B, 0x0100},
    {0x02, 0x0231, 0x0221, kNoCode, 0x7800},  // 1 !
    {0x03, 0x0332, 0x0340, 0x0300, 0x7900},   // 2 @   Ctrl: character 0
    {0x04, 0x0433, 0x0423, kNoCode, 0x7A00},  // 3 #
    {0x05, 0x0534, 0x0524, kNoCode, 0x7B00},  // 4 $
    {0x06, 0x0635, 0x0625, kNoCode, 0x7C00},  // 5 %
    {0x07, 0x0736, 0x075E, 0x071E, 0x7D00},   // 6 ^
    {0x08, 0x0837, 0x0826, kNoCode, 0x7E00},  // 7 &
    {0x09, 0x0938, 0x092A, kNoCode, 0x7F00},  // 8 *
    {0x0A, 0x0A39, 0x0A28, kNoCode, 0x8000},  // 9 (
    {0x0B, 0x0B30, 0x0B29, kNoCode, 0x8100},  // 0 )
    {0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},   // - _
    {0x0D, 0x0D3D, 0x0D2B, kNoCode, 0x8300},  // = +
    {kBackspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {kTab, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // [ {
    {0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ] }
    {kEnter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {0x27, 0x273B, 0x273A, kNoCode, 0x2700},  // ; :
    {0x28, 0x2827, 0x2822, kNoCode, 0x2800},  // ' "
    {0x29, 0x2960, 0x297E, kNoCode, 0x2900},  // ` ~
    {0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},   // \ |
    {0x33, 0x332C, 0x333C, kNoCode, 0x3300},  // , <
    {0x34, 0x342E, 0x343E, kNoCode, 0x3400},  // . >
    {0x35, 0x352F, 0x353F, kNoCode, 0x3500},  // / ?
    {kSpace, 0x3920, 0x3920, 0x3920, 0x3920},
    {kF1 + 0, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {kF1 + 1, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {kF1 + 2, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {kF1 + 3, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {kF1 + 4, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {kF1 + 5, 0x4000, 0x5900, 0x6300, 0x6D00},
    {kF1 + 6, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {kF1 + 7, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {kF1 + 8, 0x4300, 0x5C00, 0x6600, 0x7000},
    {kF1 + 9, 0x4400, 0x5D00, 0x6700, 0x7100},
    {kF11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {kF12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {kHome, 0x4700, 0x4700, 0x7700, 0x9700},
    {kUp, 0x4800, 0x4800, 0x8D00, 0x9800},
    {kPageUp, 0x4900, 0x4900, 0x8400, 0x9900},
    {kLeft, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {kKeypadCentre, 0x4C00, 0x4C00, 0x8F00, kNoCode},
    {kRight, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {kEnd, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {kDown, 0x5000, 0x5000, 0x9100, 0xA000},
    {kPageDown, 0x5100, 0x5100, 0x7600, 0xA100},
    {kInsert, 0x5200, 0x5200, 0x9200, 0xA200},
    {kDelete, 0x5300, 0x5300, 0x9300, 0xA300},
    // Ctrl + Scroll Lock is Break: the BIOS buffers code 0000h for it.
    {kScrollLock, kNoCode, kNoCode, 0x0000, kNoCode},
    {kPause, kNoCode, kNoCode, 0x0000, kNoCode},  // Ctrl + Pause is Break too
    {kPrintScreen, kNoCode, kNoCode, 0x7200, kNoCode},
    {kKeypadStar, 0x372A, 0x372A, 0x9600, 0x3700},
    {kKeypadMinus, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {kKeypadPlus, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {kKeypadSlash, 0x352F, 0x352F, 0x9500, 0xA400},
    {kKeypadEnter, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
};

// The letter keys: US layout for the Latin letters, ЙЦУКЕН for the Cyrillic.
struct LetterRow {
  std::uint8_t firstMake;
  std::string_view latin;
  std::u32string_view cyrillic;
};
constexpr LetterRow kLetterRows[] = {
    {0x10, "qwertyuiop", U"йцукенгшщзхъ"},  // the Cyrillic row also covers [ and ]
    {0x1E, "asdfghjkl", U"фывапролджэ"},    // ... and ; and '
    {0x2C, "zxcvbnm", U"ячсмитьбю"},        // ... and , and .
};
constexpr KeyId kCyrillicYoKey = 0x29;  // ё Ё on the ` key
constexpr KeyId kNumeroKey = 0x04;      // № is Shift + 3 on the Russian layout

// The Latin letter of a letter key, or nothing.
std::optional<char> latinLetterOf(KeyId key) {
  for (const LetterRow& row : kLetterRows) {
    const std::size_t first = row.firstMake;
    if (key >= first && key < first + row.latin.size()) return row.latin[key - first];
  }
  return std::nullopt;
}

std::optional<PcKey> pcKey(KeyId key) {
  if (const auto letter = latinLetterOf(key)) {
    const auto scan = static_cast<BiosCode>(key << 8);
    const auto lower = static_cast<BiosCode>(*letter);
    return PcKey{key, static_cast<BiosCode>(scan | lower),
                 static_cast<BiosCode>(scan | (lower - 0x20)),
                 static_cast<BiosCode>(scan | (lower - 0x60)), scan};
  }
  for (const PcKey& k : kPcKeys) {
    if (k.key == key) return k;
  }
  return std::nullopt;
}

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Where a character is typed: its key and whether Shift is held for it.
struct TypedOn {
  KeyId key = kNoKey;
  bool shift = false;
};

TypedOn keyOfCharacter(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    const bool upper = c <= 'Z';
    for (const LetterRow& row : kLetterRows) {
      const auto at = row.latin.find(static_cast<char>(upper ? c + 0x20 : c));
      if (at != std::string_view::npos) return {static_cast<KeyId>(row.firstMake + at), upper};
    }
  }
  if (c >= 0x20 && c < 0x7F) {
    for (const PcKey& k : kPcKeys) {
      if (k.normal != kNoCode && static_cast<char32_t>(k.normal & 0xFF) == c) return {k.key, false};
      if (k.shift != kNoCode && static_cast<char32_t>(k.shift & 0xFF) == c &&
          (k.shift >> 8) == makeCode(k.key)) {
        return {k.key, true};
      }
    }
    return {};
  }
  // Cyrillic: а-я are U+0430-U+044F, А-Я U+0410-U+042F; ё U+0451, Ё U+0401.
  const bool upper = (c >= 0x410 && c <= 0x42F) || c == 0x401;
  const char32_t lower = c == 0x401 ? char32_t{0x451} : upper ? c + 0x20 : c;
  if (lower == 0x451) return {kCyrillicYoKey, upper};
  for (const LetterRow& row : kLetterRows) {
    const auto at = row.cyrillic.find(lower);
    if (at != std::u32string_view::npos) return {static_cast<KeyId>(row.firstMake + at), upper};
  }
  if (c == U'№') return {kNumeroKey, true};
  return {};
}

// The BIOS code of a key with modifiers; Alt goes before Ctrl before Shift, as
// on the PC. A character the terminal typed (`text`) stands for the key's own
// character when neither Ctrl nor Alt is held: it carries the layout.
std::optional<KeyPress> biosCode(KeyId key, Modifiers mods, std::optional<std::uint8_t> text) {
  const std::optional<PcKey> k = pcKey(key);
  if (text && !mods.ctrl && !mods.alt) {
    // A character with no key of its own (a box-drawing character, say)
    // comes as if typed on the keypad with Alt: scan code 0.
    return KeyPress{*text, k ? makeCode(key) : std::uint8_t{0}};
  }
  if (!k) return std::nullopt;
  const BiosCode code = mods.alt ? k->alt : mods.ctrl ? k->ctrl : mods.shift ? k->shift : k->normal;
  if (code == kNoCode) return std::nullopt;
  return KeyPress{static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)};
}

std::optional<std::uint8_t> codePageByte(char32_t c) {
  if (c < 0x20) return std::nullopt;
  return codePage866FromUnicode(c);
}

// ---------------------------------------------------------------------------
// The terminal sequences.

// xterm and friends: CSI 1 ; m <final> and SS3 <final>. Also the rxvt forms
// of the shifted (CSI a-d) and Ctrl (SS3 a-d) arrows.
struct FinalKey {
  char final;
  KeyId key;
  Modifiers implied{};
};
constexpr FinalKey kCsiFinalKeys[] = {
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'E', kKeypadCentre},
    {'G', kKeypadCentre},
    {'P', kF1},
    {'Q', kF1 + 1},
    {'R', kF1 + 2},
    {'S', kF1 + 3},
    {'Z', kTab, {.shift = true}},
    {'a', kUp, {.shift = true}},
    {'b', kDown, {.shift = true}},
    {'c', kRight, {.shift = true}},
    {'d', kLeft, {.shift = true}},
};
constexpr FinalKey kSs3FinalKeys[] = {
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'E', kKeypadCentre},
    {'P', kF1},
    {'Q', kF1 + 1},
    {'R', kF1 + 2},
    {'S', kF1 + 3},
    {'a', kUp, {.ctrl = true}},
    {'b', kDown, {.ctrl = true}},
    {'c', kRight, {.ctrl = true}},
    {'d', kLeft, {.ctrl = true}},
    // The keypad in application mode.
    {'M', kKeypadEnter},
    {'j', kKeypadStar},
    {'k', kKeypadPlus},
    {'m', kKeypadMinus},
    {'o', kKeypadSlash},
    {'n', kDelete},
    {'p', kInsert},
    {'q', kEnd},
    {'r', kDown},
    {'s', kPageDown},
    {'t', kLeft},
    {'u', kKeypadCentre},
    {'v', kRight},
    {'w', kHome},
    {'x', kUp},
    {'y', kPageUp},
};
// The Linux console's F1-F5: CSI [ A to CSI [ E.
constexpr FinalKey kLinuxConsoleKeys[] = {
    {'A', kF1}, {'B', kF1 + 1}, {'C', kF1 + 2}, {'D', kF1 + 3}, {'E', kF1 + 4},
};

// VT220 and friends: CSI n ~ (with ; m for modifiers; rxvt ends with $ for
// Shift, ^ for Ctrl, @ for both instead). F13-F20 are Shift + F3 to F10 on
// rxvt and the Linux console.
struct NumberKey {
  int number;
  KeyId key;
  Modifiers implied{};
};
constexpr NumberKey kTildeKeys[] = {
    {1, kHome},
    {2, kInsert},
    {3, kDelete},
    {4, kEnd},
    {5, kPageUp},
    {6, kPageDown},
    {7, kHome},
    {8, kEnd},
    {11, kF1},
    {12, kF1 + 1},
    {13, kF1 + 2},
    {14, kF1 + 3},
    {15, kF1 + 4},
    {17, kF1 + 5},
    {18, kF1 + 6},
    {19, kF1 + 7},
    {20, kF1 + 8},
    {21, kF1 + 9},
    {23, kF11},
    {24, kF12},
    {25, kF1 + 2, {.shift = true}},
    {26, kF1 + 3, {.shift = true}},
    {28, kF1 + 4, {.shift = true}},
    {29, kF1 + 5, {.shift = true}},
    {31, kF1 + 6, {.shift = true}},
    {32, kF1 + 7, {.shift = true}},
    {33, kF1 + 8, {.shift = true}},
    {34, kF1 + 9, {.shift = true}},
};

// The progressive keyboard protocol's numbers for keys that have no
// character (CSI number u); the others are the Unicode character of the key.
struct ProtocolKey {
  int number;
  KeyId key;
};
constexpr ProtocolKey kProtocolKeys[] = {
    {27, kEsc},
    {13, kEnter},
    {9, kTab},
    {127, kBackspace},
    {8, kBackspace},
    {32, kSpace},
    {57358, kCapsLock},
    {57359, kScrollLock},
    {57360, kNumLock},
    {57361, kPrintScreen},
    {57362, kPause},
    // The keypad: 0-9, then . / * - + Enter.
    {57399, kInsert},
    {57400, kEnd},
    {57401, kDown},
    {57402, kPageDown},
    {57403, kLeft},
    {57404, kKeypadCentre},
    {57405, kRight},
    {57406, kHome},
    {57407, kUp},
    {57408, kPageUp},
    {57409, kDelete},
    {57410, kKeypadSlash},
    {57411, kKeypadStar},
    {57412, kKeypadMinus},
    {57413, kKeypadPlus},
    {57414, kKeypadEnter},
    // The keypad's cursor keys, with Num Lock off.
    {57417, kLeft},
    {57418, kRight},
    {57419, kUp},
    {57420, kDown},
    {57421, kPageUp},
    {57422, kPageDown},
    {57423, kHome},
    {57424, kEnd},
    {57425, kInsert},
    {57426, kDelete},
    {57427, kKeypadCentre},
    // The modifier keys themselves.
    {57441, kLeftShift},
    {57442, kLeftCtrl},
    {57443, kLeftAlt},
    {57447, kRightShift},
    {57448, kRightCtrl},
    {57449, kRightAlt},
};

template <typename Row, std::size_t N, typename Key>
const Row* findRow(const Row (&table)[N], Key wanted, Key Row::*field) {
  const auto at = std::find_if(std::begin(table), std::end(table),
                               [&](const Row& r) { return r.*field == wanted; });
  return at == std::end(table) ? nullptr : at;
}

// Bits of the modifier keys held, for the CSI u modifier events.
std::uint8_t modifierBit(KeyId key) {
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

// The modifier parameter of xterm and the CSI u protocol: 1 + bits (Shift 1,
// Alt 2, Ctrl 4; Super, Hyper, Meta and the lock states have no PC meaning).
Modifiers modifiersFromParameter(int parameter) {
  const int bits = parameter > 0 ? parameter - 1 : 0;
  return {.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0};
}
Modifiers operator|(Modifiers a, Modifiers b) {
  return {.shift = a.shift || b.shift, .ctrl = a.ctrl || b.ctrl, .alt = a.alt || b.alt};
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

Parameters parseParameters(const std::uint8_t* from, const std::uint8_t* to) {
  Parameters p;
  for (auto& parameter : p.values) parameter.fill(-1);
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

constexpr std::uint8_t kEscByte = 0x1B;

}  // namespace

TerminalDecoder::TerminalDecoder(std::uint8_t backspaceByte) : backspaceByte_(backspaceByte) {}

void TerminalDecoder::feed(std::span<const std::uint8_t> bytes, std::vector<TerminalToken>& out) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  decodePending(false, out);
}

void TerminalDecoder::flush(std::vector<TerminalToken>& out) {
  decodePending(true, out);
}

void TerminalDecoder::decodePending(bool final, std::vector<TerminalToken>& out) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t n = decodeOne(pending_.data() + at, pending_.size() - at, final, out);
    assert(n <= pending_.size() - at);
    assert(n > 0 || !final);
    if (n == 0) break;
    at += n;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::size_t TerminalDecoder::decodeOne(const std::uint8_t* p, std::size_t n, bool final,
                                  std::vector<TerminalToken>& out) {
  // One key press of a terminal that reports no releases, or a press or
  // release of the CSI u protocol.
  auto emit = [&](KeyId key, Modifiers mods, std::optional<std::uint8_t> text, bool released,
                  bool withRelease) {
    const std::optional<KeyPress> code = biosCode(key, mods, text);
    TerminalToken e;
    e.stroke.scanCode = key == kNoKey ? std::uint8_t{0} : makeCode(key);
    e.stroke.character = code ? code->character : std::uint8_t{0};
    e.stroke.ctrl = mods.ctrl;
    e.stroke.alt = mods.alt;
    e.stroke.shift = mods.shift;
    e.stroke.released = released;
    if (key == kPause) {
      // The PC's Pause key sends what Ctrl + Num Lock sends, and with Ctrl
      // it is the Break key (Ctrl + Scroll Lock).
      e.stroke.scanCode = mods.ctrl ? makeCode(kScrollLock) : makeCode(kNumLock);
      e.stroke.ctrl = true;
    }
    if (!released) e.buffered = code;
    if (key == kNoKey && !e.buffered) return;  // nothing anyone could see
    out.push_back(e);
    if (withRelease && !released) {
      e.stroke.released = true;
      e.buffered.reset();
      out.push_back(e);
    }
  };
  const bool synthesizeRelease = !reportsReleases_;

  // A key that stands alone in the byte stream: a character or a control byte.
  // Returns the bytes used, 0 when more are needed, or nothing when b is not
  // such a key (an ESC).
  auto plainKey = [&](std::size_t at, Modifiers extra) -> std::optional<std::size_t> {
    const std::uint8_t b = p[at];
    const std::size_t left = n - at;
    if (b == kEscByte) return std::nullopt;
    if (b < 0x20 || b == 0x7F) {
      KeyId key = kNoKey;
      Modifiers mods;
      if (b == backspaceByte_) {
        key = kBackspace;
      } else if (b == 0x08 || b == 0x7F) {
        key = kBackspace;  // the other of 08h/7Fh: Ctrl + Backspace
        mods.ctrl = true;
      } else if (b == 0x09) {
        key = kTab;
      } else if (b == 0x0D) {
        key = kEnter;
      } else if (b == 0x00) {
        key = 0x03;  // Ctrl + 2 (Ctrl + @, Ctrl + Space)
        mods.ctrl = true;
      } else if (b <= 0x1A) {
        key = keyOfCharacter(static_cast<char32_t>(b + 0x60)).key;
        mods.ctrl = true;
      } else {
        // 1Ch-1Fh: Ctrl with \ ] ^ _
        static constexpr KeyId kKeys[] = {0x2B, 0x1B, 0x07, 0x0C};
        key = kKeys[b - 0x1C];
        mods.ctrl = true;
      }
      emit(key, mods | extra, std::nullopt, false, synthesizeRelease);
      return 1;
    }
    if (b < 0x80) {
      const TypedOn on = keyOfCharacter(b);
      emit(on.key, Modifiers{.shift = on.shift} | extra,
           extra.alt ? std::nullopt : std::optional<std::uint8_t>(b), false, synthesizeRelease);
      return 1;
    }
    // UTF-8. A byte that cannot start a sequence, or a sequence cut short by
    // a byte that cannot continue it, is a Meta key (8-bit Alt): the byte
    // without its top bit, with Alt.
    const std::size_t length = b >= 0xF0 && b <= 0xF4  ? 4
                               : b >= 0xE0             ? 3
                               : b >= 0xC2 && b < 0xE0 ? 2
                                                       : 0;
    bool broken = length == 0 || b > 0xF4;
    char32_t c = length == 2 ? b & 0x1Fu : length == 3 ? b & 0x0Fu : b & 0x07u;
    for (std::size_t i = 1; !broken && i < length; ++i) {
      if (i >= left) {
        if (!final) return 0;
        broken = true;
        break;
      }
      if ((p[at + i] & 0xC0) != 0x80) {
        broken = true;
        break;
      }
      c = (c << 6) | (p[at + i] & 0x3Fu);
    }
    if (broken) {
      const auto low = static_cast<std::uint8_t>(b & 0x7F);
      if (low >= 0x20 && low < 0x7F) {
        const TypedOn on = keyOfCharacter(low);
        emit(on.key, Modifiers{.shift = on.shift, .alt = true}, std::nullopt, false,
             synthesizeRelease);
      }
      return 1;
    }
    const TypedOn on = keyOfCharacter(c);
    emit(on.key, Modifiers{.shift = on.shift} | extra, extra.alt ? std::nullopt : codePageByte(c),
         false, synthesizeRelease);
    return length;
  };

  if (p[0] != kEscByte) {
    const auto used = plainKey(0, {});
    return *used;
  }

  // ESC: alone (after the timeout), a prefix for Alt, or the start of a
  // CSI or SS3 sequence.
  if (n == 1) {
    if (!final) return 0;
    emit(kEsc, {}, std::nullopt, false, synthesizeRelease);
    return 1;
  }
  const std::uint8_t second = p[1];
  if (second == '[' || second == 'O') {
    // Find the end of the sequence: parameter bytes 30h-3Fh, intermediates
    // 20h-2Fh, then a final byte 40h-7Eh. rxvt ends some with $.
    std::size_t at = 2;
    if (second == '[' && n > 2 && p[2] == '[') {
      // The Linux console's F1-F5.
      if (n < 4) {
        if (!final) return 0;
        emit(0x1A, {.alt = true}, std::nullopt, false, synthesizeRelease);  // Alt + [
        return 2;
      }
      if (const FinalKey* k =
              findRow(kLinuxConsoleKeys, static_cast<char>(p[3]), &FinalKey::final)) {
        emit(k->key, k->implied, std::nullopt, false, synthesizeRelease);
      }
      return 4;
    }
    while (at < n && p[at] >= 0x20 && p[at] <= 0x3F) {
      // rxvt ends a shifted key with $ (CSI 3 $); in the terminal's answers
      // (CSI ? ... $ y) it is an intermediate byte.
      if (p[at] == '$' && second == '[' && p[2] >= '0' && p[2] <= '9') break;
      ++at;
    }
    if (at >= n) {
      if (at >= kMaxSequence) return at;  // not a sequence of ours: dropped
      if (!final) return 0;
      if (at == 2) {
        // ESC [ or ESC O and nothing more: Alt with that key.
        emit(keyOfCharacter(second).key, {.shift = second == 'O', .alt = true}, std::nullopt, false,
             synthesizeRelease);
        return 2;
      }
      return at;  // a sequence cut short: dropped
    }
    const std::uint8_t last = p[at];
    if (last < 0x20 || last > 0x7E) {
      // Something that is no part of a sequence came in the middle of one:
      // drop what came before it and decode it afresh.
      return at;
    }
    const std::size_t used = at + 1;
    const Parameters params = parseParameters(p + 2, p + at);
    const auto finalByte = static_cast<char>(last);
    const Modifiers mods = modifiersFromParameter(params.get(1, 0, 1));
    const int eventType = params.get(1, 1, 1);
    const bool released = eventType == 3;
    const bool releaseFollows = synthesizeRelease;

    if (second == 'O') {
      if (const FinalKey* k = findRow(kSs3FinalKeys, finalByte, &FinalKey::final)) {
        // Some terminals put the modifier right after the O: ESC O 5 P.
        const int modifier = params.count == 1 ? params.get(0, 0, 1) : params.get(1, 0, 1);
        emit(k->key, modifiersFromParameter(modifier) | k->implied, std::nullopt, false,
             releaseFollows);
      }
      return used;
    }

    // Answers to our queries.
    if (params.marker == '?' && finalByte == 'u') {
      TerminalToken e;
      e.kind = TerminalToken::Kind::keyboardFlags;
      e.flags = params.get(0, 0, 0);
      out.push_back(e);
      return used;
    }
    if (params.marker == '?' && finalByte == 'c') {
      TerminalToken e;
      e.kind = TerminalToken::Kind::deviceAttributes;
      out.push_back(e);
      return used;
    }
    // xterm's F3 with modifiers is CSI 1 ; m R: a report of a row other than 1
    // is always a report (one that came too late is dropped by the caller).
    if (params.marker == 0 && finalByte == 'R' && params.count == 2 &&
        (expectCursorReport_ || params.get(0, 0, 1) != 1)) {
      TerminalToken e;
      e.kind = TerminalToken::Kind::cursorReport;
      e.row = params.get(0, 0, 1);
      e.column = params.get(1, 0, 1);
      out.push_back(e);
      expectCursorReport_ = false;
      return used;
    }
    if (params.marker != 0) return used;  // some other answer: not a key

    if (finalByte == 'u' || (finalByte == '~' && params.get(0) == 27)) {
      // CSI code[:shifted[:base]] ; modifiers[:event] ; text u, and xterm's
      // modifyOtherKeys form CSI 27 ; modifiers ; code ~.
      const bool xtermForm = finalByte == '~';
      const int code = xtermForm ? params.get(2, 0, 0) : params.get(0, 0, 0);
      const int base = xtermForm ? -1 : params.get(0, 2);
      const int shifted = xtermForm ? -1 : params.get(0, 1);
      const int textCode = xtermForm ? -1 : params.get(2, 0);
      KeyId key = kNoKey;
      if (const ProtocolKey* k = findRow(kProtocolKeys, code, &ProtocolKey::number)) {
        key = k->key;
      } else if (code >= 0x20 && code < 0xE000) {
        key = keyOfCharacter(static_cast<char32_t>(base >= 0x20 && base < 0x7F ? base : code)).key;
      }
      if (const std::uint8_t bit = modifierBit(key)) {
        // A modifier key: the watcher sees it with the modifiers held before it.
        const Modifiers before = modifiersFromHeld(modifiersHeld_);
        modifiersHeld_ = released ? static_cast<std::uint8_t>(modifiersHeld_ & ~bit)
                                  : static_cast<std::uint8_t>(modifiersHeld_ | bit);
        emit(key, before, std::nullopt, released, releaseFollows);
        return used;
      }
      std::optional<std::uint8_t> text;
      if (!mods.ctrl && !mods.alt) {
        if (textCode >= 0) {
          text = codePageByte(static_cast<char32_t>(textCode));
        } else if (key != kEnter && key != kTab && key != kBackspace && key != kEsc &&
                   code >= 0x20 && code < 0xE000) {
          char32_t c = static_cast<char32_t>(mods.shift && shifted > 0 ? shifted : code);
          if (mods.shift && shifted <= 0) {
            if (c >= 'a' && c <= 'z')
              c -= 0x20;
            else if (c >= 0x430 && c <= 0x44F)
              c -= 0x20;
            else if (c == 0x451)
              c = 0x401;
            else if (const std::optional<PcKey> k = pcKey(key);
                     k && k->shift != kNoCode && c < 0x80) {
              c = k->shift & 0xFF;
            }
          }
          text = codePageByte(c);
        }
      }
      emit(key, mods, text, released, releaseFollows);
      return used;
    }

    if (finalByte == '~' || finalByte == '^' || finalByte == '@' || finalByte == '$') {
      const NumberKey* k = findRow(kTildeKeys, params.get(0), &NumberKey::number);
      if (k == nullptr) return used;  // also the bracketed-paste marks 200~ and 201~
      Modifiers rxvt;
      if (finalByte == '^' || finalByte == '@') rxvt.ctrl = true;
      if (finalByte == '$' || finalByte == '@') rxvt.shift = true;
      emit(k->key, mods | rxvt | k->implied, std::nullopt, released, releaseFollows);
      return used;
    }
    if (const FinalKey* k = findRow(kCsiFinalKeys, finalByte, &FinalKey::final)) {
      emit(k->key, mods | k->implied, std::nullopt, released, releaseFollows);
    }
    return used;  // focus reports, mouse reports and the like: not keys
  }

  // ESC ESC: the first one is the Esc key.
  if (second == ']' || second == 'P' || second == '_' || second == '^' || second == 'X') {
    // A string the terminal sends (OSC, DCS, APC, PM, SOS: answers to
    // queries), up to BEL or ESC \. Never a key; but ESC and that character
    // alone, after the timeout, are Alt with that key.
    for (std::size_t at = 2; at < n; ++at) {
      if (p[at] == 0x07) return at + 1;
      if (p[at] == kEscByte) {
        if (at + 1 >= n) break;
        if (p[at + 1] == '\\') return at + 2;
        return at;  // a string cut short by another sequence: dropped
      }
    }
    if (n >= kMaxSequence) return n;  // no end in sight: dropped
    if (!final) return 0;
    if (n == 2) {
      const TypedOn on = keyOfCharacter(second);
      emit(on.key, {.shift = on.shift, .alt = true}, std::nullopt, false, synthesizeRelease);
    }
    return n;
  }
  if (second == kEscByte) {
    emit(kEsc, {}, std::nullopt, false, synthesizeRelease);
    return 1;
  }
  // ESC and a key: that key with Alt.
  const auto used = plainKey(1, {.alt = true});
  if (*used == 0) return 0;
  return 1 + *used;
}

}  // namespace vornellumbrik::platform
