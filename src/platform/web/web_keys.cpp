// The page's key events as PC key events: the usage's key, the modifiers
// before it, the character it typed, and the PC's own quirks.
#include "platform/web/web_keys.h"

#include <SDL_scancode.h>

#include <optional>

#include "charset/code_page_866.h"
#include "platform/sdl/pc_scan_codes.h"

namespace vornellumbrik::platform {
namespace {

// The key of the PC keyboard module for a scan code: the make code, but for
// the extended keys that share one with a key of their own and Pause.
pc::KeyId keyIdOf(PcScanCode code) {
  if (code.prefix == ScanPrefix::e1) return pc::kPause;
  if (code.extended()) {
    switch (code.make) {
      case 0x1C:
      case 0x1D:
      case 0x35:
      case 0x37:
      case 0x38:
        return static_cast<pc::KeyId>(0x100 | code.make);
      default:
        break;
    }
  }
  return code.make;
}

// The grey keys of the editing and cursor blocks (E0h and the keypad's code).
bool isGreyCursorKey(PcScanCode code) {
  if (!code.extended()) return false;
  switch (code.make) {
    case 0x47:
    case 0x48:
    case 0x49:
    case 0x4B:
    case 0x4D:
    case 0x4F:
    case 0x50:
    case 0x51:
    case 0x52:
    case 0x53:
      return true;
    default:
      return false;
  }
}

// The shift state before the key: the browser's state at the event already
// counts a modifier key's own press, and no more counts its release.
pc::Modifiers modifiersBefore(const WebKeyEvent& event) {
  pc::Modifiers mods{.shift = event.shift, .ctrl = event.ctrl, .alt = event.alt};
  const bool own = !event.released;
  switch (static_cast<SDL_Scancode>(event.usage)) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      mods.shift = !own;
      break;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      mods.ctrl = !own;
      break;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      mods.alt = !own;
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
  const std::optional<PcScanCode> code = pcScanCode(static_cast<SDL_Scancode>(event.usage));
  const std::optional<std::uint8_t> character =
      event.character != 0 ? codePage866FromUnicode(event.character) : std::nullopt;
  if (!code) {
    if (!event.released && event.character != 0) type(event.character);
    return;
  }
  const pc::KeyId id = keyIdOf(*code);
  if (id == pc::kPause && event.released) return;  // the PC's Pause sends no release

  const pc::Modifiers mods = modifiersBefore(event);
  std::optional<pc::KeyDelivery> d =
      pc::keyDelivery(id, mods, event.released ? std::nullopt : character, event.released);
  if (!d) return;
  if (d->buffered && !mods.ctrl && !mods.alt && !character && d->buffered->character >= 0x20) {
    // A character key whose layout typed nothing (or nothing code page 866
    // has): its US character would be a wrong one.
    d->buffered.reset();
  }
  if (d->buffered && !mods.alt && isGreyCursorKey(*code) && d->buffered->character == 0) {
    d->buffered->character = 0xE0;
  }
  setLocks(d->stroke, event);
  buffer_.deliver(d->stroke, d->buffered);
}

void WebKeys::type(char32_t character) {
  const std::optional<std::uint8_t> byte = codePage866FromUnicode(character);
  if (!byte) return;
  const pc::TypedOn on = pc::keyOfCharacter(character);
  for (const bool released : {false, true}) {
    const std::optional<pc::KeyDelivery> d =
        pc::keyDelivery(on.key, {.shift = on.shift}, byte, released);
    if (d) buffer_.deliver(d->stroke, d->buffered);
  }
}

}  // namespace vornellumbrik::platform
