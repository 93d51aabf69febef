// Keys that a test scripts in advance. Each wait of the dialogue that nothing
// else ends delivers the next scripted key event: through the watcher first,
// then into the type-ahead buffer unless the watcher consumed it.
#pragma once

#include <deque>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/memory/memory_doorbell.h"

namespace vornellumbrik::platform {

class ScriptedKeyboard final : public Keyboard {
 public:
  explicit ScriptedKeyboard(MemoryDoorbell& doorbell);

  // Scripts a key press (and, when `withRelease`, its release).
  void press(KeyStroke stroke, bool withRelease = false);
  // Scripts typing of code page 866 text, one press per byte (0Dh is Enter).
  void type(std::string_view text);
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
