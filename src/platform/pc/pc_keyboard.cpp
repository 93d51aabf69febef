// The PC keyboard's tables: the BIOS codes of every key, the letter rows of
// both layouts, and the key event a key with its modifiers makes.
#include "platform/pc/pc_keyboard.h"

#include <string_view>

namespace vornellumbrik::platform::pc {
namespace {

// A BIOS key code: the scan code in the high byte, the character in the low;
// the notation of the BIOS's own tables.
using BiosCode = std::uint16_t;
constexpr BiosCode kNoCode = 0xFFFF;  // the key gives nothing with these modifiers

// The BIOS codes of one key, as the enhanced keyboard service gives them.
struct KeyCodes {
  Key key;
  BiosCode normal, shift, ctrl, alt;
};

// Every key but the letters, which follow one rule, and the cursor block,
// which follows the keypad (codesOf below). The keypad keys come last, so
// that a character found on both the main block and the keypad is taken as
// the main block's.
constexpr KeyCodes kKeyCodes[] = {
    {kEsc, 0x011B, 0x011B, 0x011B, 0x0100},
    {0x02, 0x0231, 0x0221, kNoCode, 0x7800},   // 1 !
    {kKey2, 0x0332, 0x0340, 0x0300, 0x7900},   // 2 @   Ctrl: character 0
    {kKey3, 0x0433, 0x0423, kNoCode, 0x7A00},  // 3 #
    {0x05, 0x0534, 0x0524, kNoCode, 0x7B00},   // 4 $
    {0x06, 0x0635, 0x0625, kNoCode, 0x7C00},   // 5 %
    {kKey6, 0x0736, 0x075E, 0x071E, 0x7D00},   // 6 ^
    {0x08, 0x0837, 0x0826, kNoCode, 0x7E00},   // 7 &
    {0x09, 0x0938, 0x092A, kNoCode, 0x7F00},   // 8 *
    {0x0A, 0x0A39, 0x0A28, kNoCode, 0x8000},   // 9 (
    {0x0B, 0x0B30, 0x0B29, kNoCode, 0x8100},   // 0 )
    {kMinus, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
    {0x0D, 0x0D3D, 0x0D2B, kNoCode, 0x8300},   // = +
    {kBackspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {kTab, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},           // [ {
    {kRightBracket, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ] }
    {kEnter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {0x27, 0x273B, 0x273A, kNoCode, 0x2700},        // ; :
    {0x28, 0x2827, 0x2822, kNoCode, 0x2800},        // ' "
    {kBackquote, 0x2960, 0x297E, kNoCode, 0x2900},  // ` ~
    {kBackslash, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},   // \ |
    {0x33, 0x332C, 0x333C, kNoCode, 0x3300},        // , <
    {0x34, 0x342E, 0x343E, kNoCode, 0x3400},        // . >
    {0x35, 0x352F, 0x353F, kNoCode, 0x3500},        // / ?
    {kSpace, 0x3920, 0x3920, 0x3920, 0x3920},
    {functionKey(1), 0x3B00, 0x5400, 0x5E00, 0x6800},
    {functionKey(2), 0x3C00, 0x5500, 0x5F00, 0x6900},
    {functionKey(3), 0x3D00, 0x5600, 0x6000, 0x6A00},
    {functionKey(4), 0x3E00, 0x5700, 0x6100, 0x6B00},
    {functionKey(5), 0x3F00, 0x5800, 0x6200, 0x6C00},
    {functionKey(6), 0x4000, 0x5900, 0x6300, 0x6D00},
    {functionKey(7), 0x4100, 0x5A00, 0x6400, 0x6E00},
    {functionKey(8), 0x4200, 0x5B00, 0x6500, 0x6F00},
    {functionKey(9), 0x4300, 0x5C00, 0x6600, 0x7000},
    {functionKey(10), 0x4400, 0x5D00, 0x6700, 0x7100},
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

// The Latin letter of a letter key, or nothing.
std::optional<char> latinLetterOf(Key key) {
  for (const LetterRow& row : kLetterRows) {
    const std::size_t first = row.firstMake;
    if (key >= first && key < first + row.latin.size()) return row.latin[key - first];
  }
  return std::nullopt;
}

// The key of a letter among the rows (lower case), or kNoKey.
template <typename Char>
Key letterKey(char32_t lower, std::basic_string_view<Char> LetterRow::*letters) {
  for (const LetterRow& row : kLetterRows) {
    const auto at = (row.*letters).find(static_cast<Char>(lower));
    if (at != std::basic_string_view<Char>::npos) return static_cast<Key>(row.firstMake + at);
  }
  return kNoKey;
}

// A printable ASCII character on a key that is not a letter.
KeyChord keyOfSymbol(char32_t c) {
  for (const KeyCodes& k : kKeyCodes) {
    if (k.normal != kNoCode && static_cast<char32_t>(k.normal & 0xFF) == c) return {k.key};
    if (k.shift != kNoCode && static_cast<char32_t>(k.shift & 0xFF) == c &&
        (k.shift >> 8) == makeCode(k.key)) {
      return {k.key, {.shift = true}};
    }
  }
  return {};
}

// The keys of the enhanced keyboard's separate cursor block, sent after E0h
// with the make codes of their twins on the keypad.
bool isCursorBlockKey(Key key) {
  if (prefixOf(key) != kExtendedPrefix) return false;
  switch (makeCode(key)) {
    case kHome:
    case kUp:
    case kPageUp:
    case kLeft:
    case kRight:
    case kEnd:
    case kDown:
    case kPageDown:
    case kInsert:
    case kDelete:
      return true;
    default:
      return false;
  }
}

// The codes of a key, or nothing for a key the table does not know. The
// cursor block gives its keypad twin's codes, its character 0 marked E0h
// (with Alt the BIOS gives 0 for both).
std::optional<KeyCodes> codesOf(Key key) {
  if (const auto letter = latinLetterOf(key)) {
    const auto scan = static_cast<BiosCode>(key << 8);
    const auto lower = static_cast<BiosCode>(*letter);
    return KeyCodes{key, static_cast<BiosCode>(scan | lower),
                    static_cast<BiosCode>(scan | (lower - 0x20)),
                    static_cast<BiosCode>(scan | (lower - 0x60)), scan};
  }
  if (isCursorBlockKey(key)) {
    std::optional<KeyCodes> twin = codesOf(makeCode(key));
    const auto mark = [](BiosCode code) {
      return (code & 0xFF) == 0 ? static_cast<BiosCode>(code | kCursorBlockMark) : code;
    };
    if (twin) *twin = {key, mark(twin->normal), mark(twin->shift), mark(twin->ctrl), twin->alt};
    return twin;
  }
  for (const KeyCodes& k : kKeyCodes) {
    if (k.key == key) return k;
  }
  return std::nullopt;
}

// Cyrillic: а-я are U+0430-U+044F, А-Я U+0410-U+042F; ё U+0451, Ё U+0401.
constexpr bool isCyrillicCapital(char32_t c) {
  return (c >= 0x410 && c <= 0x42F) || c == 0x401;
}
constexpr bool isCyrillicSmall(char32_t c) {
  return (c >= 0x430 && c <= 0x44F) || c == 0x451;
}
constexpr char32_t kCyrillicSmallYo = 0x451;
constexpr char32_t kCyrillicCapitalYo = 0x401;

}  // namespace

KeyChord keyOfCharacter(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    const bool upper = c <= 'Z';
    return {letterKey(upper ? c + 0x20 : c, &LetterRow::latin), {.shift = upper}};
  }
  if (c >= 0x20 && c < 0x7F) return keyOfSymbol(c);
  const bool upper = isCyrillicCapital(c);
  const char32_t lower = c == kCyrillicCapitalYo ? kCyrillicSmallYo : upper ? c + 0x20 : c;
  if (lower == kCyrillicSmallYo) return {kBackquote, {.shift = upper}};
  if (const Key key = letterKey(lower, &LetterRow::cyrillic); key != kNoKey) {
    return {key, {.shift = upper}};
  }
  if (c == U'№') return {kKey3, {.shift = true}};
  return {};
}

char32_t shiftedCharacter(Key key, char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (isCyrillicSmall(c)) return c == kCyrillicSmallYo ? kCyrillicCapitalYo : c - 0x20;
  if (const std::optional<KeyCodes> k = codesOf(key); k && k->shift != kNoCode && c < 0x80) {
    return k->shift & 0xFF;
  }
  return c;
}

std::optional<KeyPress> biosCode(Key key, Modifiers mods, std::optional<std::uint8_t> text) {
  const std::optional<KeyCodes> k = codesOf(key);
  if (text && !mods.ctrl && !mods.alt) return KeyPress{*text, k ? makeCode(key) : std::uint8_t{0}};
  if (!k) return std::nullopt;
  const BiosCode code = mods.alt ? k->alt : mods.ctrl ? k->ctrl : mods.shift ? k->shift : k->normal;
  if (code == kNoCode) return std::nullopt;
  return KeyPress{static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)};
}

std::optional<KeyDelivery> keyDelivery(Key key, Modifiers mods, std::optional<std::uint8_t> text,
                                       bool released) {
  const std::optional<KeyPress> code = biosCode(key, mods, text);
  KeyDelivery d;
  d.stroke.scanCode = makeCode(key);
  d.stroke.character = code ? code->character : std::uint8_t{0};
  d.stroke.ctrl = mods.ctrl;
  d.stroke.alt = mods.alt;
  d.stroke.shift = mods.shift;
  d.stroke.released = released;
  if (key == kPause) {
    // The PC's Pause key sends what Ctrl + Num Lock sends, and with Ctrl it
    // is the Break key (Ctrl + Scroll Lock).
    d.stroke.scanCode = mods.ctrl ? makeCode(kScrollLock) : makeCode(kNumLock);
    d.stroke.ctrl = true;
  }
  if (!released) d.buffered = code;
  if (key == kNoKey && !d.buffered) return std::nullopt;
  return d;
}

}  // namespace vornellumbrik::platform::pc
