// The PC keyboard as a table: its keys by the scan codes they send, the BIOS
// key code of each key with Shift, Ctrl or Alt, the key on which each
// character is typed (US layout for Latin, ЙЦУКЕН for Cyrillic), and the key
// event all of that makes. What any platform (a terminal, a window, the
// Windows console) needs to turn "this PC key with these modifiers, maybe
// with this character" into the stroke the watcher sees and the key press
// the BIOS buffers.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace vornellumbrik::platform::pc {

// A key of the PC keyboard, named by the scan code it sends (set 1): its
// make code in the low byte, and in the high byte the prefix sent before it,
// E0h for the keys the enhanced keyboard added beside older ones (the grey
// editing and cursor keys, the right Ctrl and Alt, keypad Enter and /, Print
// Screen, the Windows keys) and E1h for Pause. The key watcher sees the make
// code alone, so a grey key looks to it like the key it doubles.
using Key = std::uint16_t;
inline constexpr Key kNoKey = 0;

inline constexpr std::uint8_t kExtendedPrefix = 0xE0;
inline constexpr std::uint8_t kPausePrefix = 0xE1;

// The key sent as E0h `make`.
constexpr Key extendedKey(std::uint8_t make) {
  return static_cast<Key>(kExtendedPrefix << 8 | make);
}
constexpr std::uint8_t makeCode(Key key) {
  return static_cast<std::uint8_t>(key & 0xFF);
}
// 0, E0h or E1h.
constexpr std::uint8_t prefixOf(Key key) {
  return static_cast<std::uint8_t>(key >> 8);
}

inline constexpr Key kEsc = 0x01;
inline constexpr Key kKey2 = 0x03;  // 2 @: Ctrl+2 gives character 0
inline constexpr Key kKey3 = 0x04;  // 3 #: № with Shift on the Russian layout
inline constexpr Key kKey6 = 0x07;  // 6 ^
inline constexpr Key kMinus = 0x0C;
inline constexpr Key kBackspace = 0x0E;
inline constexpr Key kTab = 0x0F;
inline constexpr Key kRightBracket = 0x1B;
inline constexpr Key kEnter = 0x1C;
inline constexpr Key kLeftCtrl = 0x1D;
inline constexpr Key kBackquote = 0x29;  // ` ~, and ё Ё
inline constexpr Key kLeftShift = 0x2A;
inline constexpr Key kBackslash = 0x2B;
inline constexpr Key kRightShift = 0x36;
inline constexpr Key kKeypadStar = 0x37;
inline constexpr Key kLeftAlt = 0x38;
inline constexpr Key kSpace = 0x39;
inline constexpr Key kCapsLock = 0x3A;
inline constexpr Key kF1 = 0x3B;  // F1-F10 are 3Bh-44h
inline constexpr Key kNumLock = 0x45;
inline constexpr Key kScrollLock = 0x46;  // Break with Ctrl
// The keypad, which is also the editing and cursor keys (Num Lock off, or
// the original keyboard's only ones): these names are the keypad's keys.
inline constexpr Key kHome = 0x47;
inline constexpr Key kUp = 0x48;
inline constexpr Key kPageUp = 0x49;
inline constexpr Key kKeypadMinus = 0x4A;
inline constexpr Key kLeft = 0x4B;
inline constexpr Key kKeypadCentre = 0x4C;
inline constexpr Key kRight = 0x4D;
inline constexpr Key kKeypadPlus = 0x4E;
inline constexpr Key kEnd = 0x4F;
inline constexpr Key kDown = 0x50;
inline constexpr Key kPageDown = 0x51;
inline constexpr Key kInsert = 0x52;
inline constexpr Key kDelete = 0x53;
inline constexpr Key kF11 = 0x57;
inline constexpr Key kF12 = 0x58;
inline constexpr Key kKeypadEnter = extendedKey(0x1C);
inline constexpr Key kRightCtrl = extendedKey(0x1D);
inline constexpr Key kKeypadSlash = extendedKey(0x35);
inline constexpr Key kPrintScreen = extendedKey(0x37);
inline constexpr Key kRightAlt = extendedKey(0x38);
// E1h 1Dh 45h: the make codes of Ctrl and Num Lock, and what it means.
inline constexpr Key kPause = static_cast<Key>(kPausePrefix << 8 | 0x45);

// F1 to F10 by number (1-10).
constexpr Key functionKey(int n) {
  return static_cast<Key>(kF1 + n - 1);
}

// The character code the enhanced keyboard's BIOS gives the keys of the
// separate cursor block (sent after E0h) where the keypad's give 0: no
// character, a mark of the key.
inline constexpr std::uint8_t kCursorBlockMark = 0xE0;

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  friend Modifiers operator|(Modifiers a, Modifiers b) {
    return {.shift = a.shift || b.shift, .ctrl = a.ctrl || b.ctrl, .alt = a.alt || b.alt};
  }
};

// A key with the modifiers held for it: where a character is typed, or what
// a terminal's sequence names (rxvt's CSI a is Up with Shift).
struct KeyChord {
  Key key = kNoKey;
  Modifiers mods{};
};

// Where a character is typed: its key, with Shift where it needs it; kNoKey
// for a character with no key of its own.
KeyChord keyOfCharacter(char32_t c);

// The character `key` types with Shift where it types `c` without: the
// capital of a letter (Latin or Cyrillic, whatever the key), the upper
// character of the other keys of the main block; `c` itself where there is
// none.
char32_t shiftedCharacter(Key key, char32_t c);

// The BIOS key press of a key with modifiers, as the enhanced keyboard
// service gives it; Alt goes before Ctrl before Shift, as on the PC. A
// character the platform typed (`text`, in code page 866) stands for the
// key's own character when neither Ctrl nor Alt is held: it carries the
// layout. A character with no key (a box-drawing character, say) comes as if
// typed on the keypad with Alt: scan code 0. Nothing when the key gives no
// code with these modifiers, or is no key of the table.
std::optional<KeyPress> biosCode(Key key, Modifiers mods, std::optional<std::uint8_t> text);

// What the keyboard delivers for one press or release: the stroke the key
// watcher sees, and for a press the key press the BIOS buffers (nothing for
// a key without a BIOS code).
struct KeyDelivery {
  KeyStroke stroke;
  std::optional<KeyPress> buffered;
};
// The delivery of one press or release of `key`; nothing when there is
// nothing anyone could see (no key and no code).
std::optional<KeyDelivery> keyDelivery(Key key, Modifiers mods, std::optional<std::uint8_t> text,
                                       bool released);

}  // namespace vornellumbrik::platform::pc
