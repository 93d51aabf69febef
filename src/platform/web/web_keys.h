// The PC keyboard in the page: the browser's key events become the key
// events a PC keyboard gives, each press and release with the shift state
// before it and the lock states. The key is the event's `code` (its place on
// the keyboard) as a USB HID usage, which the page's script looks up, made a
// PC key by the same table of keys by place as the window's; the character
// is the event's `key` (what the layout typed, Cyrillic included), in code
// page 866.
//
// Where the PC differs from the browser:
// - Pause has no release; with Ctrl it is Break.
// - The grey editing and cursor keys give character E0h with their scan
//   code, as the enhanced keyboard's BIOS has them, where the keypad's give
//   00h.
// - A key that types a character but came without one (the layout has none
//   on it) buffers nothing; text that comes without a key (a phone's
//   on-screen keyboard, an input method) is typed as on the key that makes
//   it, with its release.
#pragma once

#include <cstdint>

#include "platform/pc/hid_keys.h"
#include "platform/pc/key_buffer.h"

namespace vornellumbrik::platform {

// One key event as the page hands it over.
struct WebKeyEvent {
  pc::HidUsage usage = 0;  // the key's place; 0 for none
  char32_t character = 0;  // what it typed; 0 for none
  bool released = false;
  // The modifiers and locks as the browser reports them with the event (a
  // modifier key's own press already counted, its own release no more).
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool numLock = false;
  bool capsLock = false;
  bool scrollLock = false;
};

class WebKeys {
 public:
  explicit WebKeys(KeyBuffer& buffer) : buffer_(buffer) {}

  void key(const WebKeyEvent& event);
  // A character typed without a key of its own, pressed and released.
  void type(char32_t character);

 private:
  KeyBuffer& buffer_;
};

}  // namespace vornellumbrik::platform
