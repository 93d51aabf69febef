// The console's key records as PC key events: the virtual scan code and the
// enhanced-key flag name the PC key (keypad 7 is not Home, keypad Enter is
// not Enter), the control-key state gives Shift, Ctrl and Alt, and the
// record's character, in code page 866, carries the keyboard layout.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/pc/pc_keyboard.h"

namespace vornellumbrik::platform {

// The PC key of a record: by its scan code, told apart by the enhanced flag
// where the PC tells two keys with one make code apart, and by the virtual
// key where the console's scan code is not the key's own (Pause, Num Lock,
// Ctrl+Break); kNoKey for a character with no key (a pasted one, say).
pc::Key pcKeyOf(const KEY_EVENT_RECORD& record);

// Shift, Ctrl and Alt as they were before the key: a modifier key's press
// does not count itself, its release still does.
pc::Modifiers modifiersOf(const KEY_EVENT_RECORD& record);

// Every key event one record makes, in order: a press repeated as often as
// the record says, or a release; and after the release of Alt a character
// composed on the keypad with it, as a press with no key. A character that
// code page 866 lacks puts nothing in the buffer; its key is still seen.
std::vector<pc::KeyDelivery> keyDeliveries(const KEY_EVENT_RECORD& record);

}  // namespace vornellumbrik::platform
