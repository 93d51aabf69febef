// Keys that a test scripts in advance. Each wait of the dialogue that nothing
// else ends delivers the next scripted key event: through the watcher first,
// then into the type-ahead buffer unless the watcher consumed it.
#pragma once

#include <deque>
#include <initializer_list>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/memory/memory_doorbell.h"

namespace vornellumbrik::platform {

// PC key presses by name, with the BIOS character and scan codes.
namespace keys {
inline constexpr KeyPress kEnter{0x0D, 0x1C};
inline constexpr KeyPress kBackspace{0x08, 0x0E};
inline constexpr KeyPress kTab{0x09, 0x0F};
inline constexpr KeyPress kEscape{0x1B, 0x01};
inline constexpr KeyPress kCtrlEnter{0x0A, 0x1C};
inline constexpr KeyPress kCtrlBackspace{0x7F, 0x0E};
inline constexpr KeyPress kLeft{0, 0x4B};
inline constexpr KeyPress kRight{0, 0x4D};
inline constexpr KeyPress kUp{0, 0x48};
inline constexpr KeyPress kDown{0, 0x50};
inline constexpr KeyPress kHome{0, 0x47};
inline constexpr KeyPress kEnd{0, 0x4F};
inline constexpr KeyPress kPageUp{0, 0x49};
inline constexpr KeyPress kPageDown{0, 0x51};
inline constexpr KeyPress kInsert{0, 0x52};
inline constexpr KeyPress kDelete{0, 0x53};
inline constexpr KeyPress kCtrlLeft{0, 0x73};
inline constexpr KeyPress kCtrlRight{0, 0x74};
inline constexpr KeyPress kCtrlHome{0, 0x77};
inline constexpr KeyPress kCtrlEnd{0, 0x75};
inline constexpr KeyPress kCtrlPageUp{0, 0x84};
inline constexpr KeyPress kCtrlPageDown{0, 0x76};
inline constexpr KeyPress kShiftTab{0, 0x0F};
inline constexpr KeyPress kCtrlPrintScreen{0, 0x72};
inline constexpr KeyPress kCtrl2{0, 0x03};
// The same keys of the enhanced keyboard's separate cursor block.
constexpr KeyPress grey(KeyPress key) {
  return KeyPress{0xE0, key.scanCode};
}
// F1..F12, alone or with Shift, Ctrl or Alt.
constexpr KeyPress function(int n) {
  return KeyPress{0, static_cast<std::uint8_t>(n <= 10 ? 0x3A + n : 0x85 + n - 11)};
}
constexpr KeyPress shiftFunction(int n) {
  return KeyPress{0, static_cast<std::uint8_t>(n <= 10 ? 0x53 + n : 0x87 + n - 11)};
}
constexpr KeyPress ctrlFunction(int n) {
  return KeyPress{0, static_cast<std::uint8_t>(n <= 10 ? 0x5D + n : 0x89 + n - 11)};
}
constexpr KeyPress altFunction(int n) {
  return KeyPress{0, static_cast<std::uint8_t>(n <= 10 ? 0x67 + n : 0x8B + n - 11)};
}
// Ctrl with a letter: its control code, on the letter's key.
KeyPress ctrl(char letter);
// Alt with a letter or digit: no character code, the key's scan code.
KeyPress alt(char key);
// A printable character as typed.
KeyPress character(std::uint8_t c);
}  // namespace keys

class ScriptedKeyboard final : public Keyboard {
 public:
  explicit ScriptedKeyboard(MemoryDoorbell& doorbell);

  // Scripts a key press (and, when `withRelease`, its release).
  void press(KeyStroke stroke, bool withRelease = false);
  // Scripts typing of code page 866 text, one press per byte (0Dh is Enter).
  void type(std::string_view text);
  // Scripts a press of one PC key, delivered at a wait like the others.
  void pressKey(KeyPress key);
  void pressKeys(std::initializer_list<KeyPress> keys);
  // Puts key presses straight into the type-ahead buffer: keys the user typed
  // before the program looked, waiting all at once.
  void typeAhead(std::string_view text);
  void pressAhead(KeyPress key) { buffer_.push_back(key); }
  bool scriptDone() const { return script_.empty(); }

  bool keyWaiting() override { return !buffer_.empty(); }
  KeyPress readKey() override;
  void discardTypeAhead() override { buffer_.clear(); }
  void installWatcher(KeyWatcherHook* watcher) override { watcher_ = watcher; }

  // Delivers the next scripted event now; false when the script is done.
  bool deliverNext();

 private:
  MemoryDoorbell& doorbell_;
  KeyWatcherHook* watcher_ = nullptr;
  std::deque<KeyStroke> script_;
  std::deque<KeyPress> buffer_;
};

}  // namespace vornellumbrik::platform
