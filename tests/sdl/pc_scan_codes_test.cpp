// Every key the console's decoding tables know, from its SDL scancode to its
// PC scan code (set 1), the extended keys told from their keypad twins; no
// code for a key the PC keyboard does not have.
#include "platform/sdl/pc_scan_codes.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/pc/pc_keyboard.h"

namespace vornellumbrik::platform {
namespace {

// The prefix is what separates two keys with one make code: 0x1C with n is the main Enter, with x
// the keypad's. The short names keep each row of the table on one line; Pause, the one row with
// e1, spells its prefix out.
constexpr ScanPrefix n = ScanPrefix::none;
constexpr ScanPrefix x = ScanPrefix::e0;

// One row is the expected code of one SDL key. The table serves all three tests: as expected
// results, as the list of keys allowed to have a code, and as the candidates searched backwards
// from a PC key. Adding or removing a row therefore changes what each of them demands. Keys must
// not repeat with different codes, but codes may: backslash and the ISO key both give 0x2B with n.
struct KeyCase {
  SDL_Scancode key;
  // The code without its prefix byte, so it does not identify a key alone: keypad 7 and Home both
  // hold 0x47.
  std::uint8_t make;
  ScanPrefix prefix;
  // Used only in the failure trace, never compared.
  const char* name;
};

// By the PC's make codes (the BIOS key codes are these in their high byte).
constexpr KeyCase kPcKeyboard[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, n, "Esc"},
    {SDL_SCANCODE_1, 0x02, n, "1"},
    {SDL_SCANCODE_2, 0x03, n, "2 (Ctrl+2 is 0300h)"},
    {SDL_SCANCODE_3, 0x04, n, "3 (№ on the Russian layout)"},
    {SDL_SCANCODE_4, 0x05, n, "4"},
    {SDL_SCANCODE_5, 0x06, n, "5"},
    {SDL_SCANCODE_6, 0x07, n, "6"},
    {SDL_SCANCODE_7, 0x08, n, "7"},
    {SDL_SCANCODE_8, 0x09, n, "8"},
    {SDL_SCANCODE_9, 0x0A, n, "9"},
    {SDL_SCANCODE_0, 0x0B, n, "0"},
    {SDL_SCANCODE_MINUS, 0x0C, n, "-"},
    {SDL_SCANCODE_EQUALS, 0x0D, n, "="},
    {SDL_SCANCODE_BACKSPACE, 0x0E, n, "Backspace"},
    {SDL_SCANCODE_TAB, 0x0F, n, "Tab (Shift+Tab is 0F00h)"},
    {SDL_SCANCODE_Q, 0x10, n, "Q (Alt+Q .. Alt+P are 10h-19h)"},
    {SDL_SCANCODE_W, 0x11, n, "W"},
    {SDL_SCANCODE_E, 0x12, n, "E"},
    {SDL_SCANCODE_R, 0x13, n, "R"},
    {SDL_SCANCODE_T, 0x14, n, "T"},
    {SDL_SCANCODE_Y, 0x15, n, "Y"},
    {SDL_SCANCODE_U, 0x16, n, "U"},
    {SDL_SCANCODE_I, 0x17, n, "I"},
    {SDL_SCANCODE_O, 0x18, n, "O"},
    {SDL_SCANCODE_P, 0x19, n, "P"},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, n, "["},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, n, "]"},
    {SDL_SCANCODE_RETURN, 0x1C, n, "Enter"},
    {SDL_SCANCODE_KP_ENTER, 0x1C, x, "keypad Enter"},
    {SDL_SCANCODE_LCTRL, 0x1D, n, "Ctrl"},
    {SDL_SCANCODE_RCTRL, 0x1D, x, "right Ctrl"},
    {SDL_SCANCODE_A, 0x1E, n, "A"},
    {SDL_SCANCODE_S, 0x1F, n, "S"},
    {SDL_SCANCODE_D, 0x20, n, "D"},
    {SDL_SCANCODE_F, 0x21, n, "F"},
    {SDL_SCANCODE_G, 0x22, n, "G"},
    {SDL_SCANCODE_H, 0x23, n, "H"},
    {SDL_SCANCODE_J, 0x24, n, "J"},
    {SDL_SCANCODE_K, 0x25, n, "K"},
    {SDL_SCANCODE_L, 0x26, n, "L"},
    {SDL_SCANCODE_SEMICOLON, 0x27, n, ";"},
    {SDL_SCANCODE_APOSTROPHE, 0x28, n, "'"},
    {SDL_SCANCODE_GRAVE, 0x29, n, "` (Ё on the Russian layout)"},
    {SDL_SCANCODE_LSHIFT, 0x2A, n, "left Shift"},
    {SDL_SCANCODE_BACKSLASH, 0x2B, n, "\\"},
    {SDL_SCANCODE_NONUSHASH, 0x2B, n, "the same key, named as on the ISO layout"},
    {SDL_SCANCODE_Z, 0x2C, n, "Z"},
    {SDL_SCANCODE_X, 0x2D, n, "X"},
    {SDL_SCANCODE_C, 0x2E, n, "C"},
    {SDL_SCANCODE_V, 0x2F, n, "V"},
    {SDL_SCANCODE_B, 0x30, n, "B"},
    {SDL_SCANCODE_N, 0x31, n, "N"},
    {SDL_SCANCODE_M, 0x32, n, "M"},
    {SDL_SCANCODE_COMMA, 0x33, n, ","},
    {SDL_SCANCODE_PERIOD, 0x34, n, "."},
    {SDL_SCANCODE_SLASH, 0x35, n, "/"},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, x, "keypad /"},
    {SDL_SCANCODE_RSHIFT, 0x36, n, "right Shift"},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, n, "keypad *"},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, x, "Print Screen (Ctrl: printer echo)"},
    {SDL_SCANCODE_LALT, 0x38, n, "Alt"},
    {SDL_SCANCODE_RALT, 0x38, x, "right Alt"},
    {SDL_SCANCODE_SPACE, 0x39, n, "Space"},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, n, "Caps Lock"},
    {SDL_SCANCODE_F1, 0x3B, n, "F1"},
    {SDL_SCANCODE_F2, 0x3C, n, "F2"},
    {SDL_SCANCODE_F3, 0x3D, n, "F3"},
    {SDL_SCANCODE_F4, 0x3E, n, "F4"},
    {SDL_SCANCODE_F5, 0x3F, n, "F5"},
    {SDL_SCANCODE_F6, 0x40, n, "F6"},
    {SDL_SCANCODE_F7, 0x41, n, "F7"},
    {SDL_SCANCODE_F8, 0x42, n, "F8"},
    {SDL_SCANCODE_F9, 0x43, n, "F9"},
    {SDL_SCANCODE_F10, 0x44, n, "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, n, "Num Lock (Ctrl: pause)"},
    {SDL_SCANCODE_PAUSE, 0x45, ScanPrefix::e1, "Pause (E1h 1Dh 45h)"},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, n, "Scroll Lock (Ctrl: Break)"},
    {SDL_SCANCODE_KP_7, 0x47, n, "keypad 7"},
    {SDL_SCANCODE_HOME, 0x47, x, "Home"},
    {SDL_SCANCODE_KP_8, 0x48, n, "keypad 8"},
    {SDL_SCANCODE_UP, 0x48, x, "Up"},
    {SDL_SCANCODE_KP_9, 0x49, n, "keypad 9"},
    {SDL_SCANCODE_PAGEUP, 0x49, x, "PgUp"},
    {SDL_SCANCODE_KP_MINUS, 0x4A, n, "keypad -"},
    {SDL_SCANCODE_KP_4, 0x4B, n, "keypad 4"},
    {SDL_SCANCODE_LEFT, 0x4B, x, "Left"},
    {SDL_SCANCODE_KP_5, 0x4C, n, "keypad 5"},
    {SDL_SCANCODE_KP_6, 0x4D, n, "keypad 6"},
    {SDL_SCANCODE_RIGHT, 0x4D, x, "Right"},
    {SDL_SCANCODE_KP_PLUS, 0x4E, n, "keypad +"},
    {SDL_SCANCODE_KP_1, 0x4F, n, "keypad 1"},
    {SDL_SCANCODE_END, 0x4F, x, "End"},
    {SDL_SCANCODE_KP_2, 0x50, n, "keypad 2"},
    {SDL_SCANCODE_DOWN, 0x50, x, "Down"},
    {SDL_SCANCODE_KP_3, 0x51, n, "keypad 3"},
    {SDL_SCANCODE_PAGEDOWN, 0x51, x, "PgDn"},
    {SDL_SCANCODE_KP_0, 0x52, n, "keypad 0"},
    {SDL_SCANCODE_INSERT, 0x52, x, "Ins"},
    {SDL_SCANCODE_KP_PERIOD, 0x53, n, "keypad ."},
    {SDL_SCANCODE_DELETE, 0x53, x, "Del"},
    {SDL_SCANCODE_SYSREQ, 0x54, n, "SysRq (Alt + Print Screen)"},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, n, "the 102nd key"},
    {SDL_SCANCODE_F11, 0x57, n, "F11"},
    {SDL_SCANCODE_F12, 0x58, n, "F12"},
    {SDL_SCANCODE_LGUI, 0x5B, x, "left Windows"},
    {SDL_SCANCODE_RGUI, 0x5C, x, "right Windows"},
    {SDL_SCANCODE_APPLICATION, 0x5D, x, "Menu"},
};

// This direction catches a wrong or lost mapping of a listed key. A mapping that has no row passes
// unnoticed here and fails in the next test.
TEST(PcScanCodes, EveryPcKeyHasItsSetOneCode) {
  for (const KeyCase& c : kPcKeyboard) {
    SCOPED_TRACE(c.name);
    const std::optional<PcScanCode> code = pcScanCode(c.key);
    // An assertion, because the lines below dereference the optional. A key without a code ends
    // the test here and leaves the later rows unchecked, while a wrong code only records a failure
    // and goes on.
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->make, c.make);
    EXPECT_EQ(code->prefix, c.prefix);
    // Only e0 counts as extended: for Pause, with e1, extended() has to be false although the
    // prefix is not none.
    EXPECT_EQ(code->extended(), c.prefix == ScanPrefix::e0);
  }
}

TEST(PcScanCodes, NoOtherKeyHasOne) {
  // The range starts at 0, SDL's unknown key, and takes in numbers that SDL gives no name; having
  // no row, they must all yield an empty result.
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
    const auto scancode = static_cast<SDL_Scancode>(key);
    // Rows are matched by SDL key alone, so a wrong code in a row is left to the first test.
    const bool onThePc = std::any_of(std::begin(kPcKeyboard), std::end(kPcKeyboard),
                                     [&](const KeyCase& c) { return c.key == scancode; });
    if (!onThePc) {
      EXPECT_FALSE(pcScanCode(scancode).has_value()) << SDL_GetScancodeName(scancode);
    }
  }
}

// The PC keyboard's table names a key by its make code, with a high byte 1
// for an extended key (and for Pause): each such key, and each modifier and
// lock the key watcher looks at, has an SDL key that gives its code.
TEST(PcScanCodes, EveryKeyOfThePcKeyboardTableHasOne) {
  // These eleven are checked whether or not the loop below finds them. One that pcKey knows as
  // well is listed twice, which only repeats its check.
  std::vector<pc::KeyId> keys{pc::kLeftCtrl,   pc::kRightCtrl,   pc::kLeftShift, pc::kRightShift,
                              pc::kLeftAlt,    pc::kRightAlt,    pc::kCapsLock,  pc::kNumLock,
                              pc::kScrollLock, pc::kPrintScreen, pc::kPause};
  // Ids up to 0xFF are plain keys and 0x100 to 0x1FF those with high byte 1; 0 is left out.
  for (pc::KeyId id = 1; id < 0x200; ++id) {
    if (pc::pcKey(id)) keys.push_back(id);
  }
  // Guards against an empty pass: if pcKey recognised nothing, the eleven keys above would still
  // succeed. More than 90 entries means that at least 80 came from the loop.
  ASSERT_GT(keys.size(), 90u);
  for (const pc::KeyId id : keys) {
    // Pause has to be tested first, since its high byte 1 would otherwise give it e0. Of the rest,
    // an id such as 0x147 gets e0 and 0x47 gets none.
    const PcScanCode wanted{pc::makeCode(id), id == pc::kPause ? ScanPrefix::e1
                                              : id > 0xFF      ? ScanPrefix::e0
                                                               : ScanPrefix::none};
    // The search asks pcScanCode itself instead of reading the codes in the rows, so it tests the
    // real mapping. Wrapping the wanted code in an optional lets a key without a code compare
    // unequal, with no dereference. Trying only the listed keys is enough, because the test above
    // rejects a code on any other.
    const bool found = std::any_of(
        std::begin(kPcKeyboard), std::end(kPcKeyboard),
        [&](const KeyCase& c) { return pcScanCode(c.key) == std::optional<PcScanCode>(wanted); });
    // A missing key does not stop the loop, so one run reports all of them, in hexadecimal to show
    // the high byte.
    EXPECT_TRUE(found) << "key " << std::hex << id;
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
