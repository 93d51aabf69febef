// The VGA's blink counters as a function of time: the screen is drawn 70
// times a second; the cursor turns on or off every 8 frames, blinking text
// every 16 (a whole cycle of 32 frames, about 0.46 s). Both start shown.
#pragma once

#include <chrono>

namespace vornellumbrik::platform {

inline constexpr int kFramesPerSecond = 70;
inline constexpr int kCursorBlinkFrames = 8;
inline constexpr int kTextBlinkFrames = 16;

struct BlinkPhase {
  bool textShown = true;    // blinking cells show their glyphs
  bool cursorShown = true;  // a visible cursor is drawn
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

// The phase `elapsed` after the counters started; requires elapsed >= 0.
BlinkPhase blinkPhaseAt(std::chrono::nanoseconds elapsed);

// The first moment after `elapsed` at which either phase changes (the start
// of the next frame that is a multiple of 8): when a window with nothing else
// to draw must draw again. Requires elapsed >= 0.
std::chrono::nanoseconds nextBlinkChange(std::chrono::nanoseconds elapsed);

}  // namespace vornellumbrik::platform
