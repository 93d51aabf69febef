// The 16 colours of the PC's text attributes, as the standard palette shows
// them (the VGA's, and the colours a terminal is given in direct colour):
// IBM RGBI, where each of red, green and blue adds AAh and the intensity bit
// adds 55h to all three, except that colour 6 is brown (its green only 55h)
// rather than dark yellow.
#pragma once

#include <array>
#include <cstdint>

namespace vornellumbrik::platform {

// 0xRRGGBB, indexed by the colour number.
inline constexpr std::array<std::uint32_t, 16> kStandardPalette{
    0x000000,  // 0 black
    0x0000AA,  // 1 blue
    0x00AA00,  // 2 green
    0x00AAAA,  // 3 cyan
    0xAA0000,  // 4 red
    0xAA00AA,  // 5 magenta
    0xAA5500,  // 6 brown
    0xAAAAAA,  // 7 light grey
    0x555555,  // 8 dark grey
    0x5555FF,  // 9 light blue
    0x55FF55,  // 10 light green
    0x55FFFF,  // 11 light cyan
    0xFF5555,  // 12 light red
    0xFF55FF,  // 13 light magenta
    0xFFFF55,  // 14 yellow
    0xFFFFFF,  // 15 bright white
};

}  // namespace vornellumbrik::platform
