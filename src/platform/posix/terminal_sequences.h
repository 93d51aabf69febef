// Every escape sequence the platform sends to the terminal, in one place: the
// screen's drawing and the keyboard side's queries and protocol switches.
// (What the terminal sends back is read by the terminal decoder.)
#pragma once

#include <string_view>

namespace vornellumbrik::platform::sequences {

// CSI: the introducer of every sequence with parameters.
inline constexpr std::string_view kCsi = "\x1b[";

// SGR (CSI parameters m): the attributes of the text that follows. The
// parameters are joined by kParameterSeparator.
inline constexpr char kSgrFinal = 'm';
inline constexpr char kParameterSeparator = ';';
// SGR 0: all attributes back to the terminal's defaults.
inline constexpr int kSgrReset = 0;
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
// SGR bases: foreground 30-37, bright foreground 90-97, background 40-47.
inline constexpr int kSgrForeground = 30;
inline constexpr int kSgrBrightForeground = 90;
inline constexpr int kSgrBackground = 40;
// SGR 38;2;r;g;b and 48;2;r;g;b: direct colour.
inline constexpr int kSgrDirectForeground = 38;
inline constexpr int kSgrDirectBackground = 48;
inline constexpr int kSgrDirectColourRgb = 2;

// DECSTBM with no parameters: the scroll region is the whole screen again
// (this also homes the cursor).
inline constexpr std::string_view kResetScrollRegion = "\x1b[r";
// IND: one row down; at the bottom of the scroll region the region scrolls up.
// Unlike LF it never means a carriage return, whatever the output modes.
inline constexpr std::string_view kIndex =
    "\x1b"
    "D";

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

// The cursor's shape as DECSCUSR sets it: CSI n SP q.
inline constexpr std::string_view kCursorShapeFinal = " q";

// DECSC and DECRC: the cursor's place saved and put back (a crash's hand-back
// keeps the place across the scroll region's reset, which homes it).
inline constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
inline constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";

// OSC 12: the cursor's colour, as an X colour (rgb:rr/gg/bb), ended by BEL,
// which every terminal that knows OSC takes; OSC 112: back to the
// terminal's own.
inline constexpr std::string_view kSetCursorColour = "\x1b]12;";  // then the colour, then kOscEnd
inline constexpr std::string_view kResetCursorColour = "\x1b]112\a";
inline constexpr std::string_view kOscEnd = "\a";

// Mouse reports of button presses and releases (1000), in the SGR form
// (1006: CSI < ... M or m, which the keyboard side drops), on and off.
inline constexpr std::string_view kMouseReportsOn = "\x1b[?1000h\x1b[?1006h";
inline constexpr std::string_view kMouseReportsOff = "\x1b[?1006l\x1b[?1000l";

// BEL: the terminal's bell.
inline constexpr std::string_view kBell = "\a";
// CR: the cursor to the first column of its row, the shortest such move.
inline constexpr char kCarriageReturn = '\r';
// CR LF: the cursor to the start of the next row, the whole terminal scrolling
// when it was on the last one (once the scroll region is reset). Output
// processing is off in raw mode, so the CR is sent too.
inline constexpr std::string_view kNextRowStart = "\r\n";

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

// Queries, answered on the keyboard side's input.
// DSR 6: where the cursor is; answered CSI row ; column R.
inline constexpr std::string_view kQueryCursorPosition = "\x1b[6n";
// DA1: what the terminal is; every terminal answers (CSI ? ... c), so its
// answer marks the end of the answers to the queries sent before it.
inline constexpr std::string_view kQueryDeviceAttributes = "\x1b[c";

// DECRQSS for DECSCUSR: the cursor's shape; answered DCS 1 $ r n SP q ST by
// a terminal that knows it, DCS 0 $ r ST or nothing by one that does not.
inline constexpr std::string_view kQueryCursorShape = "\x1bP$q q\x1b\\";
// OSC 12 ; ?: the cursor's colour; answered OSC 12 ; colour ST (or BEL).
inline constexpr std::string_view kQueryCursorColour = "\x1b]12;?\a";

// The progressive keyboard protocol (CSI u), which reports every key with its
// modifiers and its release. The query asks for the flags in force; a terminal
// that knows the protocol answers CSI ? flags u, one that does not stays
// silent. A push (CSI > flags u) puts flags in force on the terminal's own
// stack, a pop (CSI < u) takes the last push off again.
inline constexpr std::string_view kQueryKeyboardProtocol = "\x1b[?u";
inline constexpr std::string_view kPushKeyboardProtocol = "\x1b[>";  // then the flags, 'u'
inline constexpr char kKeyboardProtocolFinal = 'u';
inline constexpr std::string_view kPopKeyboardProtocol = "\x1b[<u";

}  // namespace vornellumbrik::platform::sequences
