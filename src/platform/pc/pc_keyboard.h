// The PC keyboard as a table: its keys by make code, the BIOS key code of each
// key with Shift, Ctrl or Alt, the key on which each character is typed (US
// layout for Latin, ЙЦУКЕН for Cyrillic), and the key event all of that makes.
// What any platform (a terminal, a window, the Windows console) needs to turn
// "this PC key with these modifiers, maybe with this character" into the
// scan code the watcher sees and the key press the BIOS buffers.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace vornellumbrik::platform::pc {

// A key is named by its make code (the scan code the keyboard sends when it is
// pressed). The few keys that share a make code with another key carry a high
// byte to tell them apart; the key watcher still sees the shared make code.
using KeyId = std::uint16_t;
inline constexpr KeyId kNoKey = 0;
inline constexpr KeyId kEsc = 0x01;
inline constexpr KeyId kKey2 = 0x03;  // 2 @: Ctrl+2 gives character 0
inline constexpr KeyId kKey3 = 0x04;  // 3 #: № with Shift on the Russian layout
inline constexpr KeyId kKey6 = 0x07;  // 6 ^
inline constexpr KeyId kMinus = 0x0C;
inline constexpr KeyId kBackspace = 0x0E;
inline constexpr KeyId kTab = 0x0F;
inline constexpr KeyId kRightBracket = 0x1B;
inline constexpr KeyId kEnter = 0x1C;
inline constexpr KeyId kLeftCtrl = 0x1D;
inline constexpr KeyId kBackquote = 0x29;  // ` ~, and ё Ё
inline constexpr KeyId kLeftShift = 0x2A;
inline constexpr KeyId kBackslash = 0x2B;
inline constexpr KeyId kRightShift = 0x36;
inline constexpr KeyId kKeypadStar = 0x37;
inline constexpr KeyId kLeftAlt = 0x38;
inline constexpr KeyId kSpace = 0x39;
inline constexpr KeyId kCapsLock = 0x3A;
inline constexpr KeyId kF1 = 0x3B;  // F1-F10 are 3Bh-44h
inline constexpr KeyId kNumLock = 0x45;
inline constexpr KeyId kScrollLock = 0x46;  // Break with Ctrl
inline constexpr KeyId kHome = 0x47;
inline constexpr KeyId kUp = 0x48;
inline constexpr KeyId kPageUp = 0x49;
inline constexpr KeyId kKeypadMinus = 0x4A;
inline constexpr KeyId kLeft = 0x4B;
inline constexpr KeyId kKeypadCentre = 0x4C;
inline constexpr KeyId kRight = 0x4D;
inline constexpr KeyId kKeypadPlus = 0x4E;
inline constexpr KeyId kEnd = 0x4F;
inline constexpr KeyId kDown = 0x50;
inline constexpr KeyId kPageDown = 0x51;
inline constexpr KeyId kInsert = 0x52;
inline constexpr KeyId kDelete = 0x53;
inline constexpr KeyId kF11 = 0x57;
inline constexpr KeyId kF12 = 0x58;
inline constexpr KeyId kKeypadEnter = 0x11C;
inline constexpr KeyId kRightCtrl = 0x11D;
inline constexpr KeyId kKeypadSlash = 0x135;
inline constexpr KeyId kPrintScreen = 0x137;
inline constexpr KeyId kRightAlt = 0x138;
inline constexpr KeyId kPause = 0x145;  // sends what Ctrl + Num Lock sends

// F1 to F10 by number (1-10).
constexpr KeyId functionKey(int n) {
  return static_cast<KeyId>(kF1 + n - 1);
}

constexpr std::uint8_t makeCode(KeyId key) {
  return static_cast<std::uint8_t>(key & 0xFF);
}

// A BIOS key code: the scan code in the high byte, the character in the low.
using BiosCode = std::uint16_t;
inline constexpr BiosCode kNoCode = 0xFFFF;  // the key gives nothing with these modifiers

// The BIOS codes of one key, as the enhanced keyboard service gives them. The
// cursor keys give character 0 (not E0h): the cursor block and the keypad
// mean the same to every reader, and not every platform tells them apart.
struct PcKey {
  KeyId key;
  BiosCode normal, shift, ctrl, alt;
};

// The codes of a key, or nothing for a key the table does not know.
std::optional<PcKey> pcKey(KeyId key);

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
  KeyId key = kNoKey;
  Modifiers mods{};
};

// Where a character is typed: its key, with Shift where it needs it; kNoKey
// for a character with no key of its own.
KeyChord keyOfCharacter(char32_t c);

// The character `key` types with Shift where it types `c` without: the
// capital of a letter (Latin or Cyrillic, whatever the key), the upper
// character of the other keys of the main block; `c` itself where there is
// none.
char32_t shiftedCharacter(KeyId key, char32_t c);

// The BIOS key press of a key with modifiers; Alt goes before Ctrl before
// Shift, as on the PC. A character the platform typed (`text`, in code page
// 866) stands for the key's own character when neither Ctrl nor Alt is held:
// it carries the layout. A character with no key (a box-drawing character,
// say) comes as if typed on the keypad with Alt: scan code 0. Nothing when
// the key gives no code with these modifiers.
std::optional<KeyPress> biosCode(KeyId key, Modifiers mods, std::optional<std::uint8_t> text);

// What the keyboard delivers for one press or release: the stroke the key
// watcher sees, and for a press the key press the BIOS buffers (nothing for
// a key without a BIOS code).
struct KeyDelivery {
  KeyStroke stroke;
  std::optional<KeyPress> buffered;
};
// The delivery of one press or release of `key`; nothing when there is
// nothing anyone could see (no key and no code).
std::optional<KeyDelivery> keyDelivery(KeyId key, Modifiers mods, std::optional<std::uint8_t> text,
                                       bool released);

}  // namespace vornellumbrik::platform::pc
