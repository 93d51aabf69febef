// Key records as the console gives them, turned into the PC key events the
// key watcher sees and the BIOS key presses the buffer keeps: the enhanced
// flag, the modifiers before the key, the layout's character, the keys whose
// scan code is not their own, and the records that make more than one event.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/win32/win32_keys.h"

namespace vornellumbrik::platform {
namespace {

constexpr DWORD kLeftCtrl = LEFT_CTRL_PRESSED;
// Windows reports AltGr as right Alt together with left Ctrl, so the table uses this flag both
// ways: with kLeftCtrl it expects neither ctrl nor alt, alone it expects alt.
constexpr DWORD kRightAlt = RIGHT_ALT_PRESSED;

KEY_EVENT_RECORD record(bool down, WORD virtualKey, WORD scan, wchar_t character, DWORD state,
                        WORD repeat = 1) {
  // Zeroed first, so that a field not set below cannot carry a stray value into the conversion.
  KEY_EVENT_RECORD r{};
  r.bKeyDown = down ? TRUE : FALSE;
  r.wRepeatCount = repeat;
  r.wVirtualKeyCode = virtualKey;
  r.wVirtualScanCode = scan;
  r.uChar.UnicodeChar = character;
  // The console's state already includes the change this record makes: a pressed Shift comes with
  // SHIFT_PRESSED set, a released Ctrl with its flag gone.
  r.dwControlKeyState = state;
  return r;
}

// One delivery as a test states it: what the watcher sees, and what the
// buffer gets (nothing for a release or a key without a code).
struct Expected {
  // 0 where no key stands behind the character, as for a pasted one or one composed on the keypad.
  std::uint8_t scanCode;
  // The modifiers are those held before this key changed anything. Pressing Shift therefore
  // expects shift false though the record's state has it, and releasing left Ctrl expects ctrl
  // true though the state is 0.
  bool ctrl;
  bool alt;
  bool shift;
  bool released;
  // Nothing and KeyPress{0, 0} are different results: Ctrl+Break puts a zero press in the buffer,
  // while a release or a modifier puts none.
  std::optional<KeyPress> buffered;
};

struct Case {
  const char* name;
  KEY_EVENT_RECORD record;
  // In the order they must come; one record may need several, so a repeat count of 3 gives three
  // equal entries.
  std::vector<Expected> deliveries;
};

// A KeyPress holds the character in code page 866 first, then the BIOS code: й on the Q key is
// {0xA9, 0x10}. With a character of 0 the second number alone names the key, and it may differ
// from the key's own scan code: F1 is 0x3B, but Alt+F1 buffers 0x68, and Ctrl turns 0x37 into 0x72
// or 0x96 by the enhanced flag. Pause expects ctrl true with no Ctrl in its state, since it stands
// for Ctrl + Num Lock.
const Case kCases[] = {
    {"letter",
     record(true, 'A', 0x1E, L'a', 0),
     {{0x1E, false, false, false, false, KeyPress{'a', 0x1E}}}},
    {"capital with Shift",
     record(true, 'A', 0x1E, L'A', SHIFT_PRESSED),
     {{0x1E, false, false, true, false, KeyPress{'A', 0x1E}}}},
    {"Cyrillic layout: the character carries it",
     record(true, 'Q', 0x10, L'й', 0),
     {{0x10, false, false, false, false, KeyPress{0xA9, 0x10}}}},
    {"release",
     record(false, 'A', 0x1E, L'a', 0),
     {{0x1E, false, false, false, true, std::nullopt}}},
    {"keypad 7 with Num Lock types 7",
     record(true, VK_NUMPAD7, 0x47, L'7', NUMLOCK_ON),
     {{0x47, false, false, false, false, KeyPress{'7', 0x47}}}},
    {"Home, the enhanced 47h",
     record(true, VK_HOME, 0x47, 0, ENHANCED_KEY),
     {{0x47, false, false, false, false, KeyPress{0, 0x47}}}},
    {"keypad 7 without Num Lock is Home",
     record(true, VK_HOME, 0x47, 0, 0),
     {{0x47, false, false, false, false, KeyPress{0, 0x47}}}},
    {"keypad Enter",
     record(true, VK_RETURN, 0x1C, L'\r', ENHANCED_KEY),
     {{0x1C, false, false, false, false, KeyPress{0x0D, 0x1C}}}},
    {"keypad slash is not the main slash",
     record(true, VK_DIVIDE, 0x35, L'/', ENHANCED_KEY),
     {{0x35, false, false, false, false, KeyPress{'/', 0x35}}}},
    {"Ctrl+C is a key",
     record(true, 'C', 0x2E, 0x03, kLeftCtrl),
     {{0x2E, true, false, false, false, KeyPress{0x03, 0x2E}}}},
    {"Alt+X",
     record(true, 'X', 0x2D, L'x', LEFT_ALT_PRESSED),
     {{0x2D, false, true, false, false, KeyPress{0, 0x2D}}}},
    {"AltGr types the layout's character",
     record(true, 'Q', 0x10, L'@', kRightAlt | kLeftCtrl),
     {{0x10, false, false, false, false, KeyPress{'@', 0x10}}}},
    // Right Alt without Ctrl is no AltGr: it is Alt, as the left one.
    {"Right Alt + F1 is Alt+F1",
     record(true, VK_F1, 0x3B, 0, kRightAlt),
     {{0x3B, false, true, false, false, KeyPress{0, 0x68}}}},
    {"Right Alt + X is Alt+X",
     record(true, 'X', 0x2D, L'x', kRightAlt),
     {{0x2D, false, true, false, false, KeyPress{0, 0x2D}}}},
    {"Ctrl+Break",
     record(true, VK_CANCEL, 0x46, 0, kLeftCtrl),
     {{0x46, true, false, false, false, KeyPress{0, 0}}}},
    {"Pause alone pauses (Ctrl + Num Lock)",
     record(true, VK_PAUSE, 0x45, 0, 0),
     {{0x45, true, false, false, false, std::nullopt}}},
    {"Num Lock alone",
     record(true, VK_NUMLOCK, 0x45, 0, ENHANCED_KEY),
     {{0x45, false, false, false, false, std::nullopt}}},
    {"Ctrl+Print Screen",
     record(true, VK_SNAPSHOT, 0x37, 0, kLeftCtrl | ENHANCED_KEY),
     {{0x37, true, false, false, false, KeyPress{0, 0x72}}}},
    {"Ctrl + keypad star",
     record(true, VK_MULTIPLY, 0x37, 0, kLeftCtrl),
     {{0x37, true, false, false, false, KeyPress{0, 0x96}}}},
    {"right Ctrl pressed: not yet held",
     record(true, VK_CONTROL, 0x1D, 0, RIGHT_CTRL_PRESSED | ENHANCED_KEY),
     {{0x1D, false, false, false, false, std::nullopt}}},
    {"right Ctrl pressed while left Ctrl is held",
     record(true, VK_CONTROL, 0x1D, 0, RIGHT_CTRL_PRESSED | kLeftCtrl | ENHANCED_KEY),
     {{0x1D, true, false, false, false, std::nullopt}}},
    {"left Ctrl released: held until now",
     record(false, VK_CONTROL, 0x1D, 0, 0),
     {{0x1D, true, false, false, true, std::nullopt}}},
    {"Shift pressed",
     record(true, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
     {{0x2A, false, false, false, false, std::nullopt}}},
    {"a held key repeats",
     record(true, '1', 0x02, L'1', 0, 3),
     {{0x02, false, false, false, false, KeyPress{'1', 0x02}},
      {0x02, false, false, false, false, KeyPress{'1', 0x02}},
      {0x02, false, false, false, false, KeyPress{'1', 0x02}}}},
    {"a character composed with Alt on the keypad comes with Alt's release",
     record(false, VK_MENU, 0x38, L'ж', 0),
     {{0x38, false, true, false, true, std::nullopt},
      {0, false, false, false, false, KeyPress{0xA6, 0}}}},
    {"a pasted character has no key",
     record(true, VK_PACKET, 0, L'Ж', 0),
     {{0, false, false, false, false, KeyPress{0x86, 0}}}},
    {"a character code page 866 lacks buffers nothing",
     record(true, VK_OEM_7, 0x28, L'ä', 0),
     {{0x28, false, false, false, false, std::nullopt}}},
};

TEST(Win32Keys, RecordsBecomeTheWatchersStrokesAndTheBiosPresses) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<pc::KeyDelivery> got = keyDeliveries(c.record);
    // Has to be an ASSERT: the loop indexes both lists by the same i, and a shorter expected list
    // would be read past its end. A mismatch ends the whole test, so the cases after it do not
    // run.
    ASSERT_EQ(got.size(), c.deliveries.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      const Expected& e = c.deliveries[i];
      // The index goes with each message because the case name alone does not say which delivery
      // of a repeat or a composed character differed.
      EXPECT_EQ(got[i].stroke.scanCode, e.scanCode) << i;
      EXPECT_EQ(got[i].stroke.ctrl, e.ctrl) << i;
      EXPECT_EQ(got[i].stroke.alt, e.alt) << i;
      EXPECT_EQ(got[i].stroke.shift, e.shift) << i;
      EXPECT_EQ(got[i].stroke.released, e.released) << i;
      EXPECT_EQ(got[i].buffered, e.buffered) << i;
    }
  }
}

TEST(Win32Keys, TheEnhancedFlagTellsTheSharedMakeCodesApart) {
  struct KeyCase {
    WORD scan;
    bool enhanced;
    // The key expected for the pair of scan code and flag. 0x1C splits into Enter and keypad
    // Enter, whereas 0x47 gives kHome either way.
    pc::Key key;
  };
  const KeyCase cases[] = {
      {0x1C, false, pc::kEnter},      {0x1C, true, pc::kKeypadEnter},
      {0x1D, false, pc::kLeftCtrl},   {0x1D, true, pc::kRightCtrl},
      {0x38, false, pc::kLeftAlt},    {0x38, true, pc::kRightAlt},
      {0x35, true, pc::kKeypadSlash}, {0x37, false, pc::kKeypadStar},
      {0x37, true, pc::kPrintScreen}, {0x47, false, pc::kHome},
      {0x47, true, pc::kHome},        {0x53, true, pc::kDelete},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.scan << (c.enhanced ? " enhanced" : ""));
    // Virtual key and character are left 0, so only the scan code and the flag can decide the
    // result.
    EXPECT_EQ(pcKeyOf(record(true, 0, c.scan, 0, c.enhanced ? ENHANCED_KEY : 0)), c.key);
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
