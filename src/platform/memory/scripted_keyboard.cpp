// Scripted keys, delivered one per wait through the watcher to the buffer.
#include "platform/memory/scripted_keyboard.h"

namespace vornellumbrik::platform {

namespace keys {
namespace {

// The scan code of a letter or digit key of the PC keyboard.
std::uint8_t scanOf(char key) {
  static constexpr char kTopRow[] = "qwertyuiop";
  static constexpr char kHomeRow[] = "asdfghjkl";
  static constexpr char kBottomRow[] = "zxcvbnm";
  // Both cases share one key, so 'Q' and 'q' each give 0x10.
  const char c = (key >= 'A' && key <= 'Z') ? static_cast<char>(key - 'A' + 'a') : key;
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x02 + (c - '1'));
  if (c == '0') return 0x0B;
  for (int i = 0; kTopRow[i] != 0; ++i)
    if (kTopRow[i] == c) return static_cast<std::uint8_t>(0x10 + i);
  for (int i = 0; kHomeRow[i] != 0; ++i)
    if (kHomeRow[i] == c) return static_cast<std::uint8_t>(0x1E + i);
  for (int i = 0; kBottomRow[i] != 0; ++i)
    if (kBottomRow[i] == c) return static_cast<std::uint8_t>(0x2C + i);
  return 0x39;  // anything else: the space bar's key will do
}

}  // namespace

KeyPress ctrl(char letter) {
  const char c = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  // Keeping the low five bits makes the control code: 'c' becomes 'C' (0x43), then 0x03, on scan
  // code 0x2E.
  return KeyPress{static_cast<std::uint8_t>(c & 0x1F), scanOf(letter)};
}

KeyPress alt(char key) {
  if (key >= '0' && key <= '9') {
    // Alt+1 .. Alt+0 have scan codes of their own.
    return KeyPress{0, static_cast<std::uint8_t>(key == '0' ? 0x81 : 0x78 + (key - '1'))};
  }
  if (key == '-') return KeyPress{0, 0x82};
  if (key == '=') return KeyPress{0, 0x83};
  return KeyPress{0, scanOf(key)};
}

KeyPress character(std::uint8_t c) {
  // Enter is caught first because scanOf would give it the space bar's code.
  if (c == 0x0D) return kEnter;
  return KeyPress{c, c < 0x80 ? scanOf(static_cast<char>(c)) : std::uint8_t{0x39}};
}

}  // namespace keys

ScriptedKeyboard::ScriptedKeyboard(MemoryDoorbell& doorbell) : doorbell_(doorbell) {
  // The callback holds this object's address, so the keyboard must stay in place while the
  // doorbell is waited on. Advancers run in the order they were added, so keys come before a timer
  // registered later.
  doorbell_.addAdvancer([this] { return deliverNext(); });
}

void ScriptedKeyboard::press(KeyStroke stroke, bool withRelease) {
  stroke.released = false;
  script_.push_back(stroke);
  if (withRelease) {
    stroke.released = true;
    script_.push_back(stroke);
  }
}

void ScriptedKeyboard::type(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    // Apart from Enter, every byte carries scan code 0x02, whatever its real key; use pressKey
    // where the scan code matters.
    press(KeyStroke{b == 0x0D ? std::uint8_t{0x1C} : std::uint8_t{0x02}, b});
  }
}

void ScriptedKeyboard::pressKey(KeyPress key) {
  // The modifier flags stay false, even for a key made by keys::ctrl, and no release follows.
  press(KeyStroke{key.scanCode, key.character});
}

void ScriptedKeyboard::pressKeys(std::initializer_list<KeyPress> keys) {
  for (const KeyPress& key : keys) pressKey(key);
}

void ScriptedKeyboard::typeAhead(std::string_view text) {
  // These presses skip the script, so the watcher never sees them and the doorbell is not rung.
  for (char c : text) buffer_.push_back(keys::character(static_cast<std::uint8_t>(c)));
}

KeyPress ScriptedKeyboard::readKey() {
  const KeyPress key = buffer_.front();
  buffer_.pop_front();
  return key;
}

bool ScriptedKeyboard::deliverNext() {
  if (script_.empty()) return false;
  const KeyStroke stroke = script_.front();
  script_.pop_front();
  const bool consumed = watcher_ != nullptr && watcher_->watchKey(stroke);
  // A release is shown to the watcher but never buffered, consumed or not.
  if (!consumed && !stroke.released) buffer_.push_back(KeyPress{stroke.character, stroke.scanCode});
  // Inside a doorbell wait this ring is cleared as the wait returns; after a direct call it stays
  // pending and ends the next wait at once.
  doorbell_.ring();
  return true;
}

}  // namespace vornellumbrik::platform
