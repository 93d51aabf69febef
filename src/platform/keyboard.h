// The keyboard as the console sees it: PC key presses (a character code and a
// scan code) in a type-ahead buffer, and every press and release shown first
// to a watcher that may consume it. Implementations: a terminal (posix/), a
// window (sdl/), the Windows console (win32/), scripted keys (memory/).
#pragma once

#include <cstdint>

namespace vornellumbrik::platform {

// One buffered key press, as the PC BIOS keyboard service gives it.
struct KeyPress {
  std::uint8_t character = 0;  // character code; 0 for keys without one
  std::uint8_t scanCode = 0;   // PC keyboard scan code (BIOS key code)
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// One key event as the keyboard sees it, before buffering: a press or a release
// of one key, with the modifier state in force before the key.
struct KeyStroke {
  std::uint8_t scanCode = 0;   // make code of the key (1Dh Ctrl, 2Ah/36h Shift, 38h Alt,
                               // 45h Num Lock, 46h Scroll Lock/Break, 37h Print Screen, ...)
  std::uint8_t character = 0;  // what the press would put in the buffer; 0 for none
  bool released = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  // The lock states, as the BIOS keeps them beside the shift state; false
  // where the platform cannot tell (a terminal).
  bool numLock = false;
  bool capsLock = false;
  bool scrollLock = false;
};

// Sees every key event before the keyboard buffers it. Runs on the keyboard's
// own thread (or whatever delivers keys), never on the dialogue's.
class KeyWatcherHook {
 public:
  virtual ~KeyWatcherHook() = default;
  // Returns true when the key is consumed: it then never reaches the buffer.
  virtual bool watchKey(const KeyStroke& stroke) = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Whether a key press is waiting in the buffer, without taking it.
  virtual bool keyWaiting() = 0;
  // Takes the next key press. Only called when keyWaiting() said yes.
  virtual KeyPress readKey() = 0;
  // Drops every key press typed ahead.
  virtual void discardTypeAhead() = 0;
  // Installs the watcher (nullptr removes it). A watcher is never called after
  // the call that removes it has returned.
  virtual void installWatcher(KeyWatcherHook* watcher) = 0;
};

}  // namespace vornellumbrik::platform
