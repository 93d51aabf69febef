// The PC keyboard's tables: the BIOS code of each key with its modifiers, the
// key each character is typed on in both layouts, and the events a key makes.
#include "platform/pc/pc_keyboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace vornellumbrik::platform::pc {
namespace {

constexpr int kNone = -1;

int codeOf(const std::optional<KeyPress>& press) {
  return press ? press->scanCode << 8 | press->character : kNone;
}

std::string hex(int code) {
  if (code == kNone) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "%04X", code);
  return text;
}

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};

struct CodeCase {
  Key key;
  Modifiers mods;
  int code;  // scan << 8 | character, or kNone
};

constexpr CodeCase kCodes[] = {
    // The letters follow one rule; Alt goes before Ctrl before Shift.
    {0x1E, {}, 0x1E61},
    {0x1E, kShift, 0x1E41},
    {0x1E, kCtrl, 0x1E01},
    {0x1E, kAlt, 0x1E00},
    {0x1E, {.ctrl = true, .alt = true}, 0x1E00},
    {0x1E, {.shift = true, .ctrl = true}, 0x1E01},
    {0x1E, {.shift = true, .alt = true}, 0x1E00},
    {0x2C, kShift, 0x2C5A},  // Z, the last of the bottom row
    {0x10, {}, 0x1071},      // q, the first of the top row
    {0x32, kCtrl, 0x320D},   // Ctrl+M
    // Keys of the table, with the gaps where the PC gives nothing.
    {0x02, kCtrl, kNone},  // Ctrl+1
    {kKey2, kCtrl, 0x0300},
    {kKey6, kCtrl, 0x071E},
    {kBackspace, {}, 0x0E08},
    {kBackspace, kCtrl, 0x0E7F},
    {kBackspace, kAlt, 0x0E00},
    {kTab, kShift, 0x0F00},
    {kTab, kCtrl, 0x9400},
    {kEnter, kCtrl, 0x1C0A},
    {kSpace, {.ctrl = true, .alt = true}, 0x3920},
    {functionKey(1), kShift, 0x5400},
    {functionKey(10), kAlt, 0x7100},
    {kF11, kCtrl, 0x8900},
    {kF12, kAlt, 0x8C00},
    {kLeft, kCtrl, 0x7300},
    {kLeft, {.ctrl = true, .alt = true}, 0x9B00},  // Alt wins
    {kKeypadCentre, kAlt, kNone},
    {kScrollLock, {}, kNone},
    {kScrollLock, kCtrl, 0x0000},  // Break
    {kPause, kCtrl, 0x0000},
    {kPrintScreen, kCtrl, 0x7200},
    {kKeypadSlash, {}, 0x352F},
    {kKeypadSlash, kAlt, 0xA400},
    {kKeypadEnter, kAlt, 0xA600},
    // The separate cursor block: its keypad twin's codes, the character 0
    // marked E0h; with Alt both give 0.
    {kHome, {}, 0x4700},
    {extendedKey(0x47), {}, 0x47E0},
    {extendedKey(0x47), kShift, 0x47E0},
    {extendedKey(0x4B), kCtrl, 0x73E0},
    {extendedKey(0x51), kCtrl, 0x76E0},
    {extendedKey(0x53), kAlt, 0xA300},
    {extendedKey(0x52), {}, 0x52E0},
    // Keys with no BIOS code at all.
    {kCapsLock, {}, kNone},
    {kLeftShift, {}, kNone},
    {kNoKey, {}, kNone},
    {extendedKey(0x5B), {}, kNone},  // the left Windows key
    {extendedKey(0x4C), {}, kNone},  // no grey twin of keypad 5
};

TEST(PcKeyboard, EachKeyGivesItsBiosCodeForTheModifiersHeld) {
  for (const CodeCase& c : kCodes) {
    SCOPED_TRACE(hex(c.key) + (c.mods.shift ? " shift" : "") + (c.mods.ctrl ? " ctrl" : "") +
                 (c.mods.alt ? " alt" : ""));
    EXPECT_EQ(hex(codeOf(biosCode(c.key, c.mods, std::nullopt))), hex(c.code));
  }
}

TEST(PcKeyboard, TypedTextCarriesTheLayoutUnlessCtrlOrAltIsHeld) {
  struct TextCase {
    Key key;
    Modifiers mods;
    std::uint8_t text;
    int code;
  };
  constexpr TextCase kCases[] = {
      {0x10, {}, 0xA9, 0x10A9},                                  // й on the Q key
      {0x10, kShift, 0x89, 0x1089},                              // Й
      {0x10, kCtrl, 0xA9, 0x1011},                               // Ctrl: the key's own code
      {0x10, kAlt, 0xA9, 0x1000},   {kNoKey, {}, 0xB0, 0x00B0},  // no key of its own: scan code 0
      {kNoKey, kAlt, 0xB0, kNone},
  };
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(hex(c.code));
    EXPECT_EQ(hex(codeOf(biosCode(c.key, c.mods, c.text))), hex(c.code));
  }
}

TEST(PcKeyboard, CharactersAreTypedOnTheirKeys) {
  struct Where {
    char32_t c;
    Key key;
    bool shift;
  };
  constexpr Where kCases[] = {
      {U'a', 0x1E, false},
      {U'A', 0x1E, true},
      {U'z', 0x2C, false},
      {U'Z', 0x2C, true},
      {U'q', 0x10, false},
      {U'p', 0x19, false},
      {U'm', 0x32, false},
      {U'@', kKey2, true},
      {U'^', kKey6, true},
      {U'~', 0x29, true},
      {U'*', 0x09, true},
      {U'/', 0x35, false},
      {U'-', kMinus, false},
      {U'+', 0x0D, true},
      {U' ', kSpace, false},
      // ЙЦУКЕН: the Cyrillic rows run on over [ ] ; ' , . and ` holds ё.
      {U'й', 0x10, false},
      {U'Й', 0x10, true},
      {U'х', 0x1A, false},
      {U'ъ', 0x1B, false},
      {U'ж', 0x27, false},
      {U'Э', 0x28, true},
      {U'б', 0x33, false},
      {U'Ю', 0x34, true},
      {U'я', 0x2C, false},
      {U'Я', 0x2C, true},
      {U'ё', 0x29, false},
      {U'Ё', 0x29, true},
      {U'№', kKey3, true},
      // No key of their own.
      {U'░', kNoKey, false},
      {U'\u00e9', kNoKey, false},
      {U'\t', kNoKey, false},
  };
  for (const Where& w : kCases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(w.c));
    const KeyChord on = keyOfCharacter(w.c);
    EXPECT_EQ(hex(on.key), hex(w.key));
    EXPECT_EQ(on.mods.shift, w.shift);
  }
}

// Recomputed from the code table: every printable ASCII character is typed
// on a key whose BIOS code, with that Shift state, gives the character back.
TEST(PcKeyboard, EveryAsciiCharacterComesBackFromItsKey) {
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    SCOPED_TRACE(static_cast<char>(c));
    const KeyChord on = keyOfCharacter(c);
    const std::optional<KeyPress> press = biosCode(on.key, on.mods, std::nullopt);
    ASSERT_TRUE(press.has_value());
    EXPECT_EQ(press->character, c);
    EXPECT_EQ(press->scanCode, makeCode(on.key));
  }
}

// The 33 Cyrillic letters lie on 33 keys, each capital on its small letter's
// key with Shift, and none on a key the Latin layout gives no letter or
// punctuation.
TEST(PcKeyboard, EveryCyrillicLetterHasAKeyOfItsOwn) {
  std::u32string small = U"ё";
  for (char32_t c = U'а'; c <= U'я'; ++c) small += c;
  std::set<Key> keys;
  for (const char32_t c : small) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c));
    const char32_t capital = c == U'ё' ? U'Ё' : c - 0x20;
    const KeyChord lower = keyOfCharacter(c);
    const KeyChord upper = keyOfCharacter(capital);
    EXPECT_FALSE(lower.mods.shift);
    EXPECT_TRUE(upper.mods.shift);
    EXPECT_EQ(upper.key, lower.key);
    EXPECT_TRUE(biosCode(lower.key, {}, std::nullopt).has_value());
    keys.insert(lower.key);
  }
  EXPECT_EQ(keys.size(), small.size());
}

TEST(PcKeyboard, ShiftedCharacterOfAKey) {
  struct Shifted {
    Key key;
    char32_t c;
    char32_t shifted;
  };
  constexpr Shifted kCases[] = {
      {0x1E, U'a', U'A'},   {0x1E, U'A', U'A'},   {0x10, U'й', U'Й'},  {0x29, U'ё', U'Ё'},
      {0x02, U'1', U'!'},   {0x29, U'`', U'~'},   {0x28, U'\'', U'"'}, {kSpace, U' ', U' '},
      {kNoKey, U'1', U'1'}, {kNoKey, U'░', U'░'}, {0x10, U'Й', U'Й'},
  };
  for (const Shifted& s : kCases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(s.c));
    EXPECT_EQ(static_cast<std::uint32_t>(shiftedCharacter(s.key, s.c)),
              static_cast<std::uint32_t>(s.shifted));
  }
}

struct DeliveryCase {
  const char* name;
  Key key;
  Modifiers mods;
  std::optional<std::uint8_t> text;
  bool released;
  bool delivered;
  KeyStroke stroke;  // what the watcher sees
  int buffered;      // what the BIOS buffers, or kNone
};

const DeliveryCase kDeliveries[] = {
    {"Shift+A",
     0x1E,
     kShift,
     std::nullopt,
     false,
     true,
     {.scanCode = 0x1E, .character = 'A', .shift = true},
     0x1E41},
    {"a released",
     0x1E,
     {},
     std::nullopt,
     true,
     true,
     {.scanCode = 0x1E, .character = 'a', .released = true},
     kNone},
    {"Pause: as Ctrl+Num Lock",
     kPause,
     {},
     std::nullopt,
     false,
     true,
     {.scanCode = 0x45, .ctrl = true},
     kNone},
    {"Ctrl+Pause: Break",
     kPause,
     kCtrl,
     std::nullopt,
     false,
     true,
     {.scanCode = 0x46, .ctrl = true},
     0x0000},
    {"Pause released",
     kPause,
     {},
     std::nullopt,
     true,
     true,
     {.scanCode = 0x45, .released = true, .ctrl = true},
     kNone},
    {"right Ctrl: the shared make code",
     kRightCtrl,
     {},
     std::nullopt,
     false,
     true,
     {.scanCode = 0x1D},
     kNone},
    {"keypad Enter",
     kKeypadEnter,
     {},
     std::nullopt,
     false,
     true,
     {.scanCode = 0x1C, .character = 0x0D},
     0x1C0D},
    {"Ctrl+4: no BIOS code",
     0x05,
     kCtrl,
     std::nullopt,
     false,
     true,
     {.scanCode = 0x05, .ctrl = true},
     kNone},
    {"a character with no key",
     kNoKey,
     {},
     0xB0,
     false,
     true,
     {.scanCode = 0, .character = 0xB0},
     0x00B0},
    {"no key, no character", kNoKey, {}, std::nullopt, false, false, {}, kNone},
    {"no key, released", kNoKey, {}, 0xB0, true, false, {}, kNone},
};

TEST(PcKeyboard, EachKeyEventDeliversItsStrokeAndItsPress) {
  for (const DeliveryCase& c : kDeliveries) {
    SCOPED_TRACE(c.name);
    const std::optional<KeyDelivery> d = keyDelivery(c.key, c.mods, c.text, c.released);
    ASSERT_EQ(d.has_value(), c.delivered);
    if (!d) continue;
    EXPECT_EQ(d->stroke.scanCode, c.stroke.scanCode);
    EXPECT_EQ(d->stroke.character, c.stroke.character);
    EXPECT_EQ(d->stroke.released, c.stroke.released);
    EXPECT_EQ(d->stroke.ctrl, c.stroke.ctrl);
    EXPECT_EQ(d->stroke.alt, c.stroke.alt);
    EXPECT_EQ(d->stroke.shift, c.stroke.shift);
    EXPECT_EQ(hex(codeOf(d->buffered)), hex(c.buffered));
  }
}

}  // namespace
}  // namespace vornellumbrik::platform::pc
