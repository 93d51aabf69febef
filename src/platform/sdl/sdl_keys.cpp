// SDL's keys and text as PC key events: the scan code's key, the modifiers
// before it, the character of its text, and the PC's own quirks.
#include "platform/sdl/sdl_keys.h"

#include <optional>
#include <string>

#include "charset/code_page_866.h"
#include "charset/utf8_characters.h"
#include "platform/pc/hid_keys.h"

namespace vornellumbrik::platform {
namespace {

// SDL numbers its scancodes as HID's keyboard page does.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_F1 == 0x3A &&
              SDL_SCANCODE_PAUSE == 0x48 && SDL_SCANCODE_KP_ENTER == 0x58 &&
              SDL_SCANCODE_NONUSBACKSLASH == 0x64 && SDL_SCANCODE_LCTRL == 0xE0 &&
              SDL_SCANCODE_RGUI == 0xE7);

// SDL's modifier bit of a modifier key, 0 for any other key.
Uint16 modifierOf(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_LSHIFT:
      return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL:
      return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
      return KMOD_RCTRL;
    case SDL_SCANCODE_LALT:
      return KMOD_LALT;
    case SDL_SCANCODE_RALT:
      return KMOD_RALT;
    default:
      return 0;
  }
}

// The shift state before the key: SDL's state at the event already counts a
// modifier key's own press, and no more counts its release.
pc::Modifiers modifiersBefore(const SDL_KeyboardEvent& key) {
  Uint16 mod = key.keysym.mod;
  const Uint16 own = modifierOf(key.keysym.scancode);
  mod = key.type == SDL_KEYUP ? (mod | own) : (mod & ~own);
  return {.shift = (mod & KMOD_SHIFT) != 0,
          .ctrl = (mod & KMOD_CTRL) != 0,
          .alt = (mod & KMOD_ALT) != 0};
}

void setLocks(KeyStroke& stroke, Uint16 mod) {
  stroke.numLock = (mod & KMOD_NUM) != 0;
  stroke.capsLock = (mod & KMOD_CAPS) != 0;
  stroke.scrollLock = (mod & KMOD_SCROLL) != 0;
}

// The text queued right behind a key press, taken from the queue.
std::optional<std::string> takeTextOfPress() {
  SDL_Event next;
  if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
      next.type != SDL_TEXTINPUT) {
    return std::nullopt;
  }
  SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
  return std::string(next.text.text);
}

// The keypad's keys that Num Lock makes digit keys, and Del the point; the
// grey cursor block is no keypad.
constexpr struct {
  pc::Key key;
  char32_t character;
} kKeypadCharacters[] = {
    {pc::kInsert, U'0'}, {pc::kEnd, U'1'},          {pc::kDown, U'2'},   {pc::kPageDown, U'3'},
    {pc::kLeft, U'4'},   {pc::kKeypadCentre, U'5'}, {pc::kRight, U'6'},  {pc::kHome, U'7'},
    {pc::kUp, U'8'},     {pc::kPageUp, U'9'},       {pc::kDelete, U'.'},
};

// The character of a keypad key with Num Lock in effect, or nothing for any
// other key.
std::optional<char32_t> keypadCharacter(pc::Key key) {
  for (const auto& k : kKeypadCharacters) {
    if (k.key == key) return k.character;
  }
  return std::nullopt;
}

// The characters of `utf8` that code page 866 has.
std::u32string typableCharacters(std::string_view utf8) {
  std::u32string typable;
  for (const char32_t c : utf8Characters(utf8)) {
    if (codePage866FromUnicode(c)) typable += c;
  }
  return typable;
}

}  // namespace

bool SdlKeys::handle(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    key(event.key);
    return true;
  }
  if (event.type == SDL_TEXTINPUT) {
    type(typableCharacters(event.text.text));
    return true;
  }
  return false;
}

void SdlKeys::key(const SDL_KeyboardEvent& key) {
  const SDL_Scancode scancode = key.keysym.scancode;
  const bool released = key.type == SDL_KEYUP;
  const std::optional<std::string> typed = released ? std::nullopt : takeTextOfPress();
  const pc::Modifiers mods = modifiersBefore(key);

  if (released && swallowed_.erase(scancode) > 0) return;
  if (!released && scancode == SDL_SCANCODE_RETURN && mods.alt && !mods.ctrl) {
    swallowed_.insert(scancode);
    if (key.repeat == 0 && toggleFullScreen_) toggleFullScreen_();
    return;
  }

  const std::optional<pc::Key> id = pc::keyOfHidUsage(static_cast<pc::HidUsage>(scancode));
  if (!id) {
    if (typed) type(typableCharacters(*typed));
    return;
  }
  if (*id == pc::kPause && released) return;  // the PC's Pause sends no release

  // The first character goes with the key; more (an input method's) follow it.
  std::u32string characters = typed ? typableCharacters(*typed) : std::u32string();
  if (const std::optional<char32_t> digit = keypadCharacter(*id);
      digit && !mods.ctrl && !mods.alt) {
    // On the PC Shift inverts Num Lock on the keypad: Shift with keypad 7
    // types 7 when Num Lock is off, and is Home when it is on, whatever the
    // window system's layout made of it. The layout's own character stays
    // where it typed one (a comma for the point).
    const bool digits = ((key.keysym.mod & KMOD_NUM) != 0) != mods.shift;
    if (!digits) {
      characters.clear();
    } else if (characters.empty()) {
      characters = *digit;
    }
  }
  std::optional<std::uint8_t> character;
  if (!characters.empty()) character = codePage866FromUnicode(characters[0]);
  std::optional<pc::KeyDelivery> d = pc::keyDelivery(*id, mods, character, released);
  if (!d) return;
  if (d->buffered && !mods.ctrl && !mods.alt && !character && d->buffered->character >= 0x20 &&
      d->buffered->character != pc::kCursorBlockMark) {
    // A character key whose layout typed nothing (or nothing code page 866
    // has): its US character would be a wrong one.
    d->buffered.reset();
  }
  setLocks(d->stroke, key.keysym.mod);
  deliver_(*d);
  if (characters.size() > 1) type(characters.substr(1));
}

void SdlKeys::type(std::u32string_view characters) {
  const auto mod = static_cast<Uint16>(SDL_GetModState());
  for (const char32_t c : characters) {
    const std::optional<std::uint8_t> byte = codePage866FromUnicode(c);
    const pc::KeyChord on = pc::keyOfCharacter(c);
    for (const bool released : {false, true}) {
      std::optional<pc::KeyDelivery> d = pc::keyDelivery(on.key, on.mods, byte, released);
      if (!d) continue;
      setLocks(d->stroke, mod);
      deliver_(*d);
    }
  }
}

}  // namespace vornellumbrik::platform
