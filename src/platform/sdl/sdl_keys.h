// The PC keyboard in the window: SDL's key and text events become the key
// events a PC keyboard gives, each press and release with the shift state
// before it and the lock states. The key is SDL's scancode (its place on the
// keyboard, a HID usage) as the PC key at that place (pc/hid_keys); the
// character is the text the system's layout typed for it (Cyrillic
// included), in code page 866. SDL queues a key press's text right behind
// the press, and there it is taken.
//
// Where the PC differs from SDL:
// - Pause has no release; with Ctrl it is Break.
// - The grey editing and cursor keys are keys of their own, as the enhanced
//   keyboard's (character E0h), where the keypad's give 00h.
// - Shift inverts Num Lock on the keypad's digit keys.
// - A key that types a character but came without text (the layout has none
//   on it, or an input method holds it back for a character still to come)
//   buffers nothing; text that comes without a key (an input method's
//   character) is typed as on the key that makes it, with its release.
// - Alt+Enter switches the window to full screen and back, and is not a key
//   of the program's.
#pragma once

#include <SDL_events.h>

#include <functional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/pc/pc_keyboard.h"

namespace vornellumbrik::platform {

class SdlKeys {
 public:
  using Deliver = std::function<void(const pc::KeyDelivery&)>;

  SdlKeys(Deliver deliver, std::function<void()> toggleFullScreen)
      : deliver_(std::move(deliver)), toggleFullScreen_(std::move(toggleFullScreen)) {}

  // Takes one of SDL's key or text events, just taken from SDL's queue;
  // false for any other event.
  bool handle(const SDL_Event& event);

 private:
  void key(const SDL_KeyboardEvent& key);
  // Characters (code page 866 has them all) typed as on their keys.
  void type(std::u32string_view characters);

  Deliver deliver_;
  std::function<void()> toggleFullScreen_;
  std::set<SDL_Scancode> swallowed_;  // pressed keys the window took, their releases too
};

}  // namespace vornellumbrik::platform
