// One row for each key of the 102-key PC keyboard (and the three Windows
// keys of the 105-key one): its HID usage and its scan code (set 1).
#include "platform/pc/hid_keys.h"

#include <algorithm>
#include <iterator>

namespace vornellumbrik::platform::pc {
namespace {

struct KeyRow {
  HidUsage usage;
  Key key;
};

// clang-format off
constexpr KeyRow kKeys[] = {
    // The main block, row by row as the make codes run.
    {0x29, 0x01},  // Esc
    {0x1E, 0x02},  // 1
    {0x1F, 0x03},  // 2
    {0x20, 0x04},  // 3
    {0x21, 0x05},  // 4
    {0x22, 0x06},  // 5
    {0x23, 0x07},  // 6
    {0x24, 0x08},  // 7
    {0x25, 0x09},  // 8
    {0x26, 0x0A},  // 9
    {0x27, 0x0B},  // 0
    {0x2D, 0x0C},  // - _
    {0x2E, 0x0D},  // = +
    {0x2A, 0x0E},  // Backspace
    {0x2B, 0x0F},  // Tab
    {0x14, 0x10},  // Q
    {0x1A, 0x11},  // W
    {0x08, 0x12},  // E
    {0x15, 0x13},  // R
    {0x17, 0x14},  // T
    {0x1C, 0x15},  // Y
    {0x18, 0x16},  // U
    {0x0C, 0x17},  // I
    {0x12, 0x18},  // O
    {0x13, 0x19},  // P
    {0x2F, 0x1A},  // [ {
    {0x30, 0x1B},  // ] }
    {0x28, 0x1C},  // Enter
    {0xE0, 0x1D},  // left Ctrl
    {0x04, 0x1E},  // A
    {0x16, 0x1F},  // S
    {0x07, 0x20},  // D
    {0x09, 0x21},  // F
    {0x0A, 0x22},  // G
    {0x0B, 0x23},  // H
    {0x0D, 0x24},  // J
    {0x0E, 0x25},  // K
    {0x0F, 0x26},  // L
    {0x33, 0x27},  // ; :
    {0x34, 0x28},  // ' "
    {0x35, 0x29},  // ` ~
    {0xE1, 0x2A},  // left Shift
    {0x31, 0x2B},  // \ |
    // The same key where the keyboard's driver names it after the ISO
    // layout's # ~ (the key left of Enter).
    {0x32, 0x2B},
    {0x1D, 0x2C},  // Z
    {0x1B, 0x2D},  // X
    {0x06, 0x2E},  // C
    {0x19, 0x2F},  // V
    {0x05, 0x30},  // B
    {0x11, 0x31},  // N
    {0x10, 0x32},  // M
    {0x36, 0x33},  // , <
    {0x37, 0x34},  // . >
    {0x38, 0x35},  // / ?
    {0xE5, 0x36},  // right Shift
    {0xE2, 0x38},  // left Alt
    {0x2C, 0x39},  // Space
    {0x39, 0x3A},  // Caps Lock
    {0x64, 0x56},  // the 102nd key, < > | left of Z

    // The function keys: F11 and F12 came last, with codes of their own.
    {0x3A, 0x3B},  // F1
    {0x3B, 0x3C},  // F2
    {0x3C, 0x3D},  // F3
    {0x3D, 0x3E},  // F4
    {0x3E, 0x3F},  // F5
    {0x3F, 0x40},  // F6
    {0x40, 0x41},  // F7
    {0x41, 0x42},  // F8
    {0x42, 0x43},  // F9
    {0x43, 0x44},  // F10
    {0x44, 0x57},  // F11
    {0x45, 0x58},  // F12

    // The locks and the keys above the editing block. Ctrl + Scroll Lock is
    // Break; Print Screen is SysRq (54h) with Alt held.
    {0x53, 0x45},               // Num Lock
    {0x47, 0x46},               // Scroll Lock
    {0x46, extendedKey(0x37)},  // Print Screen
    {0x9A, 0x54},               // SysRq
    {0x48, kPause},             // Pause: E1h 1Dh 45h

    // The keypad. With Num Lock off its digits are the editing and cursor
    // keys, but they keep their own (non-extended) codes.
    {0x5F, 0x47},               // 7
    {0x60, 0x48},               // 8
    {0x61, 0x49},               // 9
    {0x56, 0x4A},               // -
    {0x5C, 0x4B},               // 4
    {0x5D, 0x4C},               // 5
    {0x5E, 0x4D},               // 6
    {0x57, 0x4E},               // +
    {0x59, 0x4F},               // 1
    {0x5A, 0x50},               // 2
    {0x5B, 0x51},               // 3
    {0x62, 0x52},               // 0
    {0x63, 0x53},               // .
    {0x55, 0x37},               // *
    {0x54, extendedKey(0x35)},  // /
    {0x58, extendedKey(0x1C)},  // Enter

    // The grey editing and cursor blocks.
    {0x49, extendedKey(0x52)},  // Insert
    {0x4C, extendedKey(0x53)},  // Delete
    {0x4A, extendedKey(0x47)},  // Home
    {0x4D, extendedKey(0x4F)},  // End
    {0x4B, extendedKey(0x49)},  // Page Up
    {0x4E, extendedKey(0x51)},  // Page Down
    {0x52, extendedKey(0x48)},  // Up
    {0x51, extendedKey(0x50)},  // Down
    {0x50, extendedKey(0x4B)},  // Left
    {0x4F, extendedKey(0x4D)},  // Right

    // The right-hand modifiers and the Windows keys.
    {0xE4, extendedKey(0x1D)},  // right Ctrl
    {0xE6, extendedKey(0x38)},  // right Alt
    {0xE3, extendedKey(0x5B)},  // left Windows
    {0xE7, extendedKey(0x5C)},  // right Windows
    {0x65, extendedKey(0x5D)},  // Menu
};
// clang-format on

}  // namespace

std::optional<Key> keyOfHidUsage(HidUsage usage) {
  const auto row = std::find_if(std::begin(kKeys), std::end(kKeys),
                                [&](const KeyRow& r) { return r.usage == usage; });
  if (row == std::end(kKeys)) return std::nullopt;
  return row->key;
}

}  // namespace vornellumbrik::platform::pc
