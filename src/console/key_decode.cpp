// The meaning of a PC key press in the entry line. (Placeholder.)
#include "console/key_decode.h"

namespace vornellumbrik {

std::optional<KeyEvent> decodeKey(platform::KeyPress key) {
  KeyEvent event;
  if (key.character == 0x0D) {
    event.kind = KeyEvent::Kind::edit;
    event.edit = EditKey::enter;
    return event;
  }
  if (key.character >= 0x20) {
    event.kind = KeyEvent::Kind::character;
    event.character = key.character;
    return event;
  }
  return std::nullopt;
}

}  // namespace vornellumbrik
