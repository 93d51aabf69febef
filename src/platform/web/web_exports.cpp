// The host's calls into the program: the functions the page and the batch
// runner call, on the machine that is open. None of them sleeps; each may
// ring the doorbell, which resumes the program once the call has returned.
#include <emscripten.h>

#include <cstdint>

#include "platform/web/web_machine.h"

using vornellumbrik::platform::Termination;
using vornellumbrik::platform::WebKeyEvent;
using vornellumbrik::platform::WebMachine;

namespace {

// The bits of a key event's flags, as the host sets them.
enum KeyFlag : int {
  kReleased = 1,
  kCtrl = 2,
  kAlt = 4,
  kShift = 8,
  kNumLock = 16,
  kCapsLock = 32,
  kScrollLock = 64,
};

}  // namespace

extern "C" {

// A key pressed or released: its USB HID usage (0 for none), the character
// it typed (0 for none) and the flags above.
EMSCRIPTEN_KEEPALIVE void vl_key(int usage, int character, int flags) {
  WebMachine* machine = WebMachine::current();
  if (machine == nullptr) return;
  machine->keyEvent(WebKeyEvent{
      .usage = static_cast<vornellumbrik::platform::pc::HidUsage>(usage),
      .character = static_cast<char32_t>(character),
      .released = (flags & kReleased) != 0,
      .ctrl = (flags & kCtrl) != 0,
      .alt = (flags & kAlt) != 0,
      .shift = (flags & kShift) != 0,
      .numLock = (flags & kNumLock) != 0,
      .capsLock = (flags & kCapsLock) != 0,
      .scrollLock = (flags & kScrollLock) != 0,
  });
}

// A character typed without a key of its own (an on-screen keyboard).
EMSCRIPTEN_KEEPALIVE void vl_type(int character) {
  if (WebMachine* machine = WebMachine::current()) machine->typed(static_cast<char32_t>(character));
}

// Ctrl+Break, pressed and released (the page's button).
EMSCRIPTEN_KEEPALIVE void vl_break() {
  if (WebMachine* machine = WebMachine::current()) machine->breakPressed();
}

// The tone pump's turn.
EMSCRIPTEN_KEEPALIVE void vl_tone_pump() {
  if (WebMachine* machine = WebMachine::current()) machine->tonePump();
}

// A request from outside to end the program (a signal of the Node.js
// process, by its number).
EMSCRIPTEN_KEEPALIVE void vl_terminate(int code) {
  if (WebMachine* machine = WebMachine::current()) machine->terminate(Termination{code});
}

}  // extern "C"
