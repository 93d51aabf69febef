// Every key of the PC keyboard at its place on a USB keyboard: from its HID
// usage (which SDL's scancodes and a browser's KeyboardEvent.code stand for)
// to its scan code (set 1), the extended keys told from their keypad twins;
// no key for a place the PC keyboard does not have.
#include "platform/pc/hid_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace vornellumbrik::platform::pc {
namespace {

struct KeyCase {
  HidUsage usage;
  Key key;
  const char* name;
};

// By the PC's make codes (the BIOS key codes are these in their high byte).
constexpr KeyCase kPcKeyboard[] = {
    {0x29, 0x01, "Esc"},
    {0x1E, 0x02, "1"},
    {0x1F, 0x03, "2 (Ctrl+2 is 0300h)"},
    {0x20, 0x04, "3 (№ on the Russian layout)"},
    {0x21, 0x05, "4"},
    {0x22, 0x06, "5"},
    {0x23, 0x07, "6"},
    {0x24, 0x08, "7"},
    {0x25, 0x09, "8"},
    {0x26, 0x0A, "9"},
    {0x27, 0x0B, "0"},
    {0x2D, 0x0C, "-"},
    {0x2E, 0x0D, "="},
    {0x2A, 0x0E, "Backspace"},
    {0x2B, 0x0F, "Tab (Shift+Tab is 0F00h)"},
    {0x14, 0x10, "Q (Alt+Q .. Alt+P are 10h-19h)"},
    {0x1A, 0x11, "W"},
    {0x08, 0x12, "E"},
    {0x15, 0x13, "R"},
    {0x17, 0x14, "T"},
    {0x1C, 0x15, "Y"},
    {0x18, 0x16, "U"},
    {0x0C, 0x17, "I"},
    {0x12, 0x18, "O"},
    {0x13, 0x19, "P"},
    {0x2F, 0x1A, "["},
    {0x30, 0x1B, "]"},
    {0x28, 0x1C, "Enter"},
    {0x58, extendedKey(0x1C), "keypad Enter"},
    {0xE0, 0x1D, "Ctrl"},
    {0xE4, extendedKey(0x1D), "right Ctrl"},
    {0x04, 0x1E, "A"},
    {0x16, 0x1F, "S"},
    {0x07, 0x20, "D"},
    {0x09, 0x21, "F"},
    {0x0A, 0x22, "G"},
    {0x0B, 0x23, "H"},
    {0x0D, 0x24, "J"},
    {0x0E, 0x25, "K"},
    {0x0F, 0x26, "L"},
    {0x33, 0x27, ";"},
    {0x34, 0x28, "'"},
    {0x35, 0x29, "` (Ё on the Russian layout)"},
    {0xE1, 0x2A, "left Shift"},
    {0x31, 0x2B, "\\"},
    {0x32, 0x2B, "the same key, named as on the ISO layout"},
    {0x1D, 0x2C, "Z"},
    {0x1B, 0x2D, "X"},
    {0x06, 0x2E, "C"},
    {0x19, 0x2F, "V"},
    {0x05, 0x30, "B"},
    {0x11, 0x31, "N"},
    {0x10, 0x32, "M"},
    {0x36, 0x33, ","},
    {0x37, 0x34, "."},
    {0x38, 0x35, "/"},
    {0x54, extendedKey(0x35), "keypad /"},
    {0xE5, 0x36, "right Shift"},
    {0x55, 0x37, "keypad *"},
    {0x46, extendedKey(0x37), "Print Screen (Ctrl: printer echo)"},
    {0xE2, 0x38, "Alt"},
    {0xE6, extendedKey(0x38), "right Alt"},
    {0x2C, 0x39, "Space"},
    {0x39, 0x3A, "Caps Lock"},
    {0x3A, 0x3B, "F1"},
    {0x3B, 0x3C, "F2"},
    {0x3C, 0x3D, "F3"},
    {0x3D, 0x3E, "F4"},
    {0x3E, 0x3F, "F5"},
    {0x3F, 0x40, "F6"},
    {0x40, 0x41, "F7"},
    {0x41, 0x42, "F8"},
    {0x42, 0x43, "F9"},
    {0x43, 0x44, "F10"},
    {0x53, 0x45, "Num Lock (Ctrl: pause)"},
    {0x48, kPause, "Pause (E1h 1Dh 45h)"},
    {0x47, 0x46, "Scroll Lock (Ctrl: Break)"},
    {0x5F, 0x47, "keypad 7"},
    {0x4A, extendedKey(0x47), "Home"},
    {0x60, 0x48, "keypad 8"},
    {0x52, extendedKey(0x48), "Up"},
    {0x61, 0x49, "keypad 9"},
    {0x4B, extendedKey(0x49), "PgUp"},
    {0x56, 0x4A, "keypad -"},
    {0x5C, 0x4B, "keypad 4"},
    {0x50, extendedKey(0x4B), "Left"},
    {0x5D, 0x4C, "keypad 5"},
    {0x5E, 0x4D, "keypad 6"},
    {0x4F, extendedKey(0x4D), "Right"},
    {0x57, 0x4E, "keypad +"},
    {0x59, 0x4F, "keypad 1"},
    {0x4D, extendedKey(0x4F), "End"},
    {0x5A, 0x50, "keypad 2"},
    {0x51, extendedKey(0x50), "Down"},
    {0x5B, 0x51, "keypad 3"},
    {0x4E, extendedKey(0x51), "PgDn"},
    {0x62, 0x52, "keypad 0"},
    {0x49, extendedKey(0x52), "Ins"},
    {0x63, 0x53, "keypad ."},
    {0x4C, extendedKey(0x53), "Del"},
    {0x9A, 0x54, "SysRq (Alt + Print Screen)"},
    {0x64, 0x56, "the 102nd key"},
    {0x44, 0x57, "F11"},
    {0x45, 0x58, "F12"},
    {0xE3, extendedKey(0x5B), "left Windows"},
    {0xE7, extendedKey(0x5C), "right Windows"},
    {0x65, extendedKey(0x5D), "Menu"},
};

TEST(PcHidKeys, EveryPcKeyHasItsSetOneCode) {
  for (const KeyCase& c : kPcKeyboard) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keyOfHidUsage(c.usage), std::optional<Key>(c.key));
  }
}

TEST(PcHidKeys, NoOtherPlaceHasOne) {
  for (unsigned usage = 0; usage <= 0xFFFF; ++usage) {
    const bool onThePc = std::any_of(std::begin(kPcKeyboard), std::end(kPcKeyboard),
                                     [&](const KeyCase& c) { return c.usage == usage; });
    if (!onThePc) {
      EXPECT_FALSE(keyOfHidUsage(static_cast<HidUsage>(usage)).has_value()) << std::hex << usage;
    }
  }
}

// Each key the PC keyboard's table gives a BIOS code, and each modifier and
// lock the key watcher looks at, has a place that gives it: nothing the
// console knows is out of a window's reach.
TEST(PcHidKeys, EveryKeyOfThePcKeyboardTableHasOne) {
  std::vector<Key> keys{kLeftCtrl, kRightCtrl, kLeftShift,  kRightShift,  kLeftAlt, kRightAlt,
                        kCapsLock, kNumLock,   kScrollLock, kPrintScreen, kPause};
  for (const unsigned prefix : {0u, 0xE0u, 0xE1u}) {
    for (unsigned make = 1; make <= 0xFF; ++make) {
      const auto key = static_cast<Key>(prefix << 8 | make);
      for (const Modifiers mods : {Modifiers{}, Modifiers{.shift = true}, Modifiers{.ctrl = true},
                                   Modifiers{.alt = true}}) {
        if (biosCode(key, mods, std::nullopt)) {
          keys.push_back(key);
          break;
        }
      }
    }
  }
  ASSERT_GT(keys.size(), 100u);
  for (const Key key : keys) {
    const bool found = std::any_of(std::begin(kPcKeyboard), std::end(kPcKeyboard),
                                   [&](const KeyCase& c) { return keyOfHidUsage(c.usage) == key; });
    EXPECT_TRUE(found) << "key " << std::hex << key;
  }
}

}  // namespace
}  // namespace vornellumbrik::platform::pc
