// What a PC key press means to the entry line.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace vornellumbrik {

enum class EditKey : std::uint8_t {
  enter,
  backspace,
  breakKey,
  deleteKey,
  eraseToEnd,
  eraseEntry,
  home,
  end,
  left,
  right,
  wordLeft,
  wordRight,
  tab,
  insertToggle,
  lineFeed,
  keyLineToggle,
};

struct KeyEvent {
  enum class Kind : std::uint8_t { character, edit, functionKey, refused };
  Kind kind = Kind::refused;
  std::uint8_t character = 0;  // Kind::character: the byte to put into the entry
  EditKey edit = EditKey::enter;
  std::uint8_t functionNumber = 0;  // Kind::functionKey: 1..12
};

// Nothing for keys outside the decoding table (and for FDh).
std::optional<KeyEvent> decodeKey(platform::KeyPress key);

}  // namespace vornellumbrik
