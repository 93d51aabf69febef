// The PC key at each place of a keyboard, for the platforms that name keys
// by their place: USB HID's usages of the keyboard page (07h). SDL's
// scancodes are these numbers, and a browser's KeyboardEvent.code names
// stand for them; so a window and a web page give the program the same keys
// through this one table.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/pc_keyboard.h"

namespace vornellumbrik::platform::pc {

// A usage of HID's keyboard page: 04h is A, 28h Enter, E0h the left Ctrl.
using HidUsage = std::uint16_t;

// The key of the 102-key PC keyboard (and the three Windows keys of the
// 105-key one) at that place; nothing for a key the PC keyboard does not
// have (F13, the media keys, ...).
std::optional<Key> keyOfHidUsage(HidUsage usage);

}  // namespace vornellumbrik::platform::pc
