// The meaning of a PC key press in the entry line: characters, the editing
// keys (by their Ctrl code or by their key code), the function keys, the keys
// refused with a beep, and the keys dropped without a word.
#include "console/entry_keys.h"

#include <array>

namespace vornellumbrik {
namespace {

constexpr KeyEvent character(std::uint8_t c) {
  return KeyEvent{KeyEvent::Kind::character, c, EditKey::enter, 0};
}
// clang-format off
constexpr KeyEvent edit(EditKey k) { return KeyEvent{KeyEvent::Kind::edit, 0, k, 0}; }
constexpr KeyEvent refused() { return KeyEvent{KeyEvent::Kind::refused, 0, EditKey::enter, 0}; }
// clang-format on
constexpr KeyEvent functionKey(int n) {
  return KeyEvent{KeyEvent::Kind::functionKey, 0, EditKey::enter, static_cast<std::uint8_t>(n)};
}

// The Ctrl codes 01h-1Fh, indexed by the code.
constexpr std::array<KeyEvent, 32> kControlCodes{
    refused(),                     // 00h: never looked up
    character(0x01),               // Ctrl+A
    edit(EditKey::wordLeft),       // Ctrl+B
    edit(EditKey::breakKey),       // Ctrl+C
    character(0x04),               // Ctrl+D
    edit(EditKey::eraseToEnd),     // Ctrl+E
    edit(EditKey::wordRight),      // Ctrl+F
    refused(),                     // Ctrl+G
    edit(EditKey::backspace),      // Backspace, Ctrl+H
    edit(EditKey::tab),            // Tab, Ctrl+I
    edit(EditKey::lineFeed),       // Ctrl+J, Ctrl+Enter
    edit(EditKey::home),           // Ctrl+K
    refused(),                     // Ctrl+L
    edit(EditKey::enter),          // Enter, Ctrl+M
    edit(EditKey::end),            // Ctrl+N
    character(0x0F),               // Ctrl+O
    character(0x10),               // Ctrl+P
    character(0x11),               // Ctrl+Q
    edit(EditKey::insertToggle),   // Ctrl+R
    character(0x13),               // Ctrl+S
    edit(EditKey::keyLineToggle),  // Ctrl+T
    edit(EditKey::eraseEntry),     // Ctrl+U
    character(0x16),               // Ctrl+V
    character(0x17),               // Ctrl+W
    character(0x18),               // Ctrl+X
    character(0x19),               // Ctrl+Y
    character(0x1A),               // Ctrl+Z
    edit(EditKey::eraseEntry),     // Esc
    edit(EditKey::right),          // Ctrl+backslash
    edit(EditKey::left),           // Ctrl+]
    refused(),                     // Ctrl+^
    refused(),                     // Ctrl+_
};

// Keys without a character code, by their key code: a row for a key code, or
// for a run of them.
struct KeyCodeRange {
  std::uint8_t first;
  std::uint8_t last;
  KeyEvent event;
};

constexpr KeyCodeRange kKeyCodes[] = {
    {0x53, 0x53, edit(EditKey::deleteKey)},     // Del
    {0x75, 0x75, edit(EditKey::eraseToEnd)},    // Ctrl+End
    {0x47, 0x47, edit(EditKey::home)},          // Home
    {0x4F, 0x4F, edit(EditKey::end)},           // End
    {0x4B, 0x4B, edit(EditKey::left)},          // Left
    {0x4D, 0x4D, edit(EditKey::right)},         // Right
    {0x73, 0x73, edit(EditKey::wordLeft)},      // Ctrl+Left
    {0x74, 0x74, edit(EditKey::wordRight)},     // Ctrl+Right
    {0x52, 0x52, edit(EditKey::insertToggle)},  // Ins
    {0x48, 0x48, refused()},                    // Up
    {0x50, 0x50, refused()},                    // Down
    {0x49, 0x49, refused()},                    // PgUp
    {0x51, 0x51, refused()},                    // PgDn
    {0x77, 0x77, refused()},                    // Ctrl+Home
    {0x84, 0x84, refused()},                    // Ctrl+PgUp
    {0x76, 0x76, refused()},                    // Ctrl+PgDn
    {0x0F, 0x0F, refused()},                    // Shift+Tab
    {0x72, 0x72, refused()},                    // Ctrl+PrtSc
    {0x03, 0x03, refused()},                    // Ctrl+2
    {0x10, 0x19, refused()},                    // Alt+Q .. Alt+P
    {0x1E, 0x26, refused()},                    // Alt+A .. Alt+L
    {0x2C, 0x32, refused()},                    // Alt+Z .. Alt+M
    {0x78, 0x83, refused()},                    // Alt+1 .. Alt+0, Alt+-, Alt+=
    {0x54, 0x71, refused()},                    // Shift, Ctrl, Alt + F1..F10
    {0x87, 0x8C, refused()},                    // Shift, Ctrl, Alt + F11, F12
};

constexpr std::uint8_t kScanF1 = 0x3B;
constexpr std::uint8_t kScanF10 = 0x44;
constexpr std::uint8_t kScanF11 = 0x85;
constexpr std::uint8_t kScanF12 = 0x86;
// The one character code the entry line never takes: its key press gives no
// event at all.
constexpr std::uint8_t kNeverTaken = 0xFD;

}  // namespace

std::optional<KeyEvent> decodeKey(platform::KeyPress key) {
  std::uint8_t c = key.character;
  if (c == 0xE0 || c == 0xF0) {
    // The enhanced keyboard marks its grey keys so; they count by key code
    // alone. Without a key code it is no key of ours at all.
    if (key.scanCode == 0) return std::nullopt;
    c = 0;
  }
  if (c >= 0x20) {
    if (c == kNeverTaken) return std::nullopt;
    return character(c);
  }
  if (c != 0) return kControlCodes[c];

  const std::uint8_t scan = key.scanCode;
  if (scan == 0) return edit(EditKey::breakKey);
  if (scan >= kScanF1 && scan <= kScanF10) return functionKey(scan - kScanF1 + 1);
  if (scan == kScanF11) return functionKey(11);
  if (scan == kScanF12) return functionKey(12);
  for (const KeyCodeRange& k : kKeyCodes) {
    if (scan >= k.first && scan <= k.last) return k.event;
  }
  return std::nullopt;
}

}  // namespace vornellumbrik
