// One row for each key of the 102-key PC keyboard (and the three Windows
// keys of the 105-key one), by its SDL scancode.
#include "platform/sdl/pc_scan_codes.h"

#include <algorithm>
#include <iterator>

namespace vornellumbrik::platform {
namespace {

struct KeyRow {
  SDL_Scancode key;
  PcScanCode code;
};

constexpr PcScanCode base(std::uint8_t make) {
  return {make, ScanPrefix::none};
}
constexpr PcScanCode grey(std::uint8_t make) {
  return {make, ScanPrefix::e0};
}

constexpr KeyRow kKeys[] = {
    // The main block, row by row as the make codes run.
    {SDL_SCANCODE_ESCAPE, base(0x01)},
    {SDL_SCANCODE_1, base(0x02)},
    {SDL_SCANCODE_2, base(0x03)},
    {SDL_SCANCODE_3, base(0x04)},
    {SDL_SCANCODE_4, base(0x05)},
    {SDL_SCANCODE_5, base(0x06)},
    {SDL_SCANCODE_6, base(0x07)},
    {SDL_SCANCODE_7, base(0x08)},
    {SDL_SCANCODE_8, base(0x09)},
    {SDL_SCANCODE_9, base(0x0A)},
    {SDL_SCANCODE_0, base(0x0B)},
    {SDL_SCANCODE_MINUS, base(0x0C)},
    {SDL_SCANCODE_EQUALS, base(0x0D)},
    {SDL_SCANCODE_BACKSPACE, base(0x0E)},
    {SDL_SCANCODE_TAB, base(0x0F)},
    {SDL_SCANCODE_Q, base(0x10)},
    {SDL_SCANCODE_W, base(0x11)},
    {SDL_SCANCODE_E, base(0x12)},
    {SDL_SCANCODE_R, base(0x13)},
    {SDL_SCANCODE_T, base(0x14)},
    {SDL_SCANCODE_Y, base(0x15)},
    {SDL_SCANCODE_U, base(0x16)},
    {SDL_SCANCODE_I, base(0x17)},
    {SDL_SCANCODE_O, base(0x18)},
    {SDL_SCANCODE_P, base(0x19)},
    {SDL_SCANCODE_LEFTBRACKET, base(0x1A)},
    {SDL_SCANCODE_RIGHTBRACKET, base(0x1B)},
    {SDL_SCANCODE_RETURN, base(0x1C)},
    {SDL_SCANCODE_LCTRL, base(0x1D)},
    {SDL_SCANCODE_A, base(0x1E)},
    {SDL_SCANCODE_S, base(0x1F)},
    {SDL_SCANCODE_D, base(0x20)},
    {SDL_SCANCODE_F, base(0x21)},
    {SDL_SCANCODE_G, base(0x22)},
    {SDL_SCANCODE_H, base(0x23)},
    {SDL_SCANCODE_J, base(0x24)},
    {SDL_SCANCODE_K, base(0x25)},
    {SDL_SCANCODE_L, base(0x26)},
    {SDL_SCANCODE_SEMICOLON, base(0x27)},
    {SDL_SCANCODE_APOSTROPHE, base(0x28)},
    {SDL_SCANCODE_GRAVE, base(0x29)},
    {SDL_SCANCODE_LSHIFT, base(0x2A)},
    {SDL_SCANCODE_BACKSLASH, base(0x2B)},
    // The same key where the keyboard's driver names it after the ISO
    // layout's # ~ (the key left of Enter).
    {SDL_SCANCODE_NONUSHASH, base(0x2B)},
    {SDL_SCANCODE_Z, base(0x2C)},
    {SDL_SCANCODE_X, base(0x2D)},
    {SDL_SCANCODE_C, base(0x2E)},
    {SDL_SCANCODE_V, base(0x2F)},
    {SDL_SCANCODE_B, base(0x30)},
    {SDL_SCANCODE_N, base(0x31)},
    {SDL_SCANCODE_M, base(0x32)},
    {SDL_SCANCODE_COMMA, base(0x33)},
    {SDL_SCANCODE_PERIOD, base(0x34)},
    {SDL_SCANCODE_SLASH, base(0x35)},
    {SDL_SCANCODE_RSHIFT, base(0x36)},
    {SDL_SCANCODE_LALT, base(0x38)},
    {SDL_SCANCODE_SPACE, base(0x39)},
    {SDL_SCANCODE_CAPSLOCK, base(0x3A)},
    {SDL_SCANCODE_NONUSBACKSLASH, base(0x56)},  // the 102nd key, < > | left of Z

    // The function keys: F11 and F12 came last, with codes of their own.
    {SDL_SCANCODE_F1, base(0x3B)},
    {SDL_SCANCODE_F2, base(0x3C)},
    {SDL_SCANCODE_F3, base(0x3D)},
    {SDL_SCANCODE_F4, base(0x3E)},
    {SDL_SCANCODE_F5, base(0x3F)},
    {SDL_SCANCODE_F6, base(0x40)},
    {SDL_SCANCODE_F7, base(0x41)},
    {SDL_SCANCODE_F8, base(0x42)},
    {SDL_SCANCODE_F9, base(0x43)},
    {SDL_SCANCODE_F10, base(0x44)},
    {SDL_SCANCODE_F11, base(0x57)},
    {SDL_SCANCODE_F12, base(0x58)},

    // The locks and the keys above the editing block. Ctrl + Scroll Lock is
    // Break; Print Screen is SysRq (54h) with Alt held.
    {SDL_SCANCODE_NUMLOCKCLEAR, base(0x45)},
    {SDL_SCANCODE_SCROLLLOCK, base(0x46)},
    {SDL_SCANCODE_PRINTSCREEN, grey(0x37)},
    {SDL_SCANCODE_SYSREQ, base(0x54)},
    {SDL_SCANCODE_PAUSE, {0x45, ScanPrefix::e1}},

    // The keypad. With Num Lock off its digits are the editing and cursor
    // keys, but they keep their own (non-extended) codes.
    {SDL_SCANCODE_KP_7, base(0x47)},
    {SDL_SCANCODE_KP_8, base(0x48)},
    {SDL_SCANCODE_KP_9, base(0x49)},
    {SDL_SCANCODE_KP_MINUS, base(0x4A)},
    {SDL_SCANCODE_KP_4, base(0x4B)},
    {SDL_SCANCODE_KP_5, base(0x4C)},
    {SDL_SCANCODE_KP_6, base(0x4D)},
    {SDL_SCANCODE_KP_PLUS, base(0x4E)},
    {SDL_SCANCODE_KP_1, base(0x4F)},
    {SDL_SCANCODE_KP_2, base(0x50)},
    {SDL_SCANCODE_KP_3, base(0x51)},
    {SDL_SCANCODE_KP_0, base(0x52)},
    {SDL_SCANCODE_KP_PERIOD, base(0x53)},
    {SDL_SCANCODE_KP_MULTIPLY, base(0x37)},
    {SDL_SCANCODE_KP_DIVIDE, grey(0x35)},
    {SDL_SCANCODE_KP_ENTER, grey(0x1C)},

    // The grey editing and cursor blocks.
    {SDL_SCANCODE_INSERT, grey(0x52)},
    {SDL_SCANCODE_DELETE, grey(0x53)},
    {SDL_SCANCODE_HOME, grey(0x47)},
    {SDL_SCANCODE_END, grey(0x4F)},
    {SDL_SCANCODE_PAGEUP, grey(0x49)},
    {SDL_SCANCODE_PAGEDOWN, grey(0x51)},
    {SDL_SCANCODE_UP, grey(0x48)},
    {SDL_SCANCODE_DOWN, grey(0x50)},
    {SDL_SCANCODE_LEFT, grey(0x4B)},
    {SDL_SCANCODE_RIGHT, grey(0x4D)},

    // The right-hand modifiers and the Windows keys.
    {SDL_SCANCODE_RCTRL, grey(0x1D)},
    {SDL_SCANCODE_RALT, grey(0x38)},
    {SDL_SCANCODE_LGUI, grey(0x5B)},
    {SDL_SCANCODE_RGUI, grey(0x5C)},
    {SDL_SCANCODE_APPLICATION, grey(0x5D)},
};

}  // namespace

std::optional<PcScanCode> pcScanCode(SDL_Scancode key) {
  const auto row = std::find_if(std::begin(kKeys), std::end(kKeys),
                                [&](const KeyRow& r) { return r.key == key; });
  if (row == std::end(kKeys)) return std::nullopt;
  return row->code;
}

}  // namespace vornellumbrik::platform
