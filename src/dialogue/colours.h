// The colour numbers the dialogue uses: the standard 16-colour text palette,
// 16 added for blinking. The background is always black.
#pragma once

namespace vornellumbrik::colours {

inline constexpr int kBlack = 0;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;
inline constexpr int kBlinkingLightCyan = 11 + 16;

}  // namespace vornellumbrik::colours
