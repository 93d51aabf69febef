#include "platform/memory/scripted_keyboard.h"

namespace vornellumbrik::platform {

ScriptedKeyboard::ScriptedKeyboard(MemoryDoorbell& doorbell) : doorbell_(doorbell) {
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
    press(KeyStroke{b == 0x0D ? std::uint8_t{0x1C} : std::uint8_t{0x02}, b});
  }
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
  if (!consumed && !stroke.released) buffer_.push_back(KeyPress{stroke.character, stroke.scanCode});
  doorbell_.ring();
  return true;
}

}  // namespace vornellumbrik::platform
