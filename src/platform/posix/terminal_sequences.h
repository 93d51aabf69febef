// Every escape sequence the screen side sends to the terminal, in one place.
// The keyboard side's own queries live with the keyboard.
#pragma once

#include <string_view>

namespace vornellumbrik::platform::sequences {

inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kCsi = "\x1b[";

// SGR: all attributes back to the terminal's defaults.
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
// SGR 5 / 25: blinking on and off.
inline constexpr int kSgrBlink = 5;
inline constexpr int kSgrNoBlink = 25;
// SGR bases: foreground 30-37, bright foreground 90-97, background 40-47.
inline constexpr int kSgrForeground = 30;
inline constexpr int kSgrBrightForeground = 90;
inline constexpr int kSgrBackground = 40;
// SGR 38;2;r;g;b and 48;2;r;g;b: direct colour.
inline constexpr int kSgrDirectForeground = 38;
inline constexpr int kSgrDirectBackground = 48;

// DECSTBM with no parameters: the scroll region is the whole screen again
// (this also homes the cursor).
inline constexpr std::string_view kResetScrollRegion = "\x1b[r";
// IND: one row down; at the bottom of the scroll region the region scrolls up.
// Unlike LF it never means a carriage return, whatever the output modes.
inline constexpr std::string_view kIndex = "\x1b" "D";

// DECTCEM: the cursor shown or hidden.
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
// DECSCUSR: blinking underline, blinking block, the terminal's own shape.
inline constexpr std::string_view kCursorUnderline = "\x1b[3 q";
inline constexpr std::string_view kCursorBlock = "\x1b[1 q";
inline constexpr std::string_view kCursorTerminalShape = "\x1b[0 q";
// The Linux console's cursor size (CSI ? n c): 2 underline, 4 lower half,
// 0 its default. It shows the PC's true insert shape.
inline constexpr std::string_view kLinuxCursorUnderline = "\x1b[?2c";
inline constexpr std::string_view kLinuxCursorLowerHalf = "\x1b[?4c";
inline constexpr std::string_view kLinuxCursorDefault = "\x1b[?0c";

// BEL: the terminal's bell.
inline constexpr std::string_view kBell = "\a";

// Sequences with numbers, written by the screen: CUP (CSI row;col H), CHA
// (CSI col G), DECSTBM (CSI top;bottom r), ECH (CSI n X: erase n cells in the
// current background without moving the cursor).
inline constexpr char kCursorPositionFinal = 'H';
inline constexpr char kCursorColumnFinal = 'G';
inline constexpr char kScrollRegionFinal = 'r';
inline constexpr char kEraseCharactersFinal = 'X';
// Erase in line / in display, from the cursor to the end, in the colours set.
inline constexpr std::string_view kEraseToLineEnd = "\x1b[K";
inline constexpr std::string_view kEraseToScreenEnd = "\x1b[J";

}  // namespace vornellumbrik::platform::sequences
