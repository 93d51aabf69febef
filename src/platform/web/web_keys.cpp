// The page's key events as PC key events: the usage's key, the modifiers
// before it, the character it typed, and the PC's own quirks.
#include "platform/web/web_keys.h"

#include <optional>

#include "charset/code_page_866.h"
#include "platform/pc/hid_keys.h"

namespace vornellumbrik::platform {
namespace {

// The usages of the modifier keys.
constexpr pc::HidUsage kLeftCtrl = 0xE0;
constexpr pc::HidUsage kLeftShift = 0xE1;
constexpr pc::HidUsage kLeftAlt = 0xE2;
constexpr pc::HidUsage kRightCtrl = 0xE4;
constexpr pc::HidUsage kRightShift = 0xE5;
constexpr pc::HidUsage kRightAlt = 0xE6;

// The shift state before the key: the browser's state at the event already
// counts a modifier key's own press, and no more counts its release.
pc::Modifiers modifiersBefore(const WebKeyEvent& event) {
  pc::Modifiers mods{.shift = event.shift, .ctrl = event.ctrl, .alt = event.alt};
  const bool held = event.released;
  switch (event.usage) {
    case kLeftShift:
    case kRightShift:
      mods.shift = held;
      break;
    case kLeftCtrl:
    case kRightCtrl:
      mods.ctrl = held;
      break;
    case kLeftAlt:
    case kRightAlt:
      mods.alt = held;
      break;
    default:
      break;
  }
  return mods;
}

void setLocks(KeyStroke& stroke, const WebKeyEvent& event) {
  stroke.numLock = event.numLock;
  stroke.capsLock = event.capsLock;
  stroke.scrollLock = event.scrollLock;
}

}  // namespace

void WebKeys::key(const WebKeyEvent& event) {
  const std::optional<pc::Key> id = pc::keyOfHidUsage(event.usage);
  const std::optional<std::uint8_t> character =
      event.character != 0 ? codePage866FromUnicode(event.character) : std::nullopt;
  if (!id) {
    if (!event.released && event.character != 0) type(event.character);
    return;
  }
  if (*id == pc::kPause && event.released) return;  // the PC's Pause sends no release

  const pc::Modifiers mods = modifiersBefore(event);
  std::optional<pc::KeyDelivery> d =
      pc::keyDelivery(*id, mods, event.released ? std::nullopt : character, event.released);
  if (!d) return;
  if (d->buffered && !mods.ctrl && !mods.alt && !character && d->buffered->character >= 0x20 &&
      d->buffered->character != pc::kCursorBlockMark) {
    // A character key whose layout typed nothing (or nothing code page 866
    // has): its US character would be a wrong one.
    d->buffered.reset();
  }
  setLocks(d->stroke, event);
  buffer_.deliver(*d);
}

void WebKeys::type(char32_t character) {
  const std::optional<std::uint8_t> byte = codePage866FromUnicode(character);
  if (!byte) return;
  const pc::KeyChord on = pc::keyOfCharacter(character);
  for (const bool released : {false, true}) {
    const std::optional<pc::KeyDelivery> d = pc::keyDelivery(on.key, on.mods, byte, released);
    if (d) buffer_.deliver(*d);
  }
}

}  // namespace vornellumbrik::platform
