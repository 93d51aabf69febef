// Frame k of the 70 Hz refresh begins at ceil(k / 70 s), in whole nanoseconds.
#include "platform/sdl/blink_phase.h"

#include <cassert>
#include <cstdint>

namespace vornellumbrik::platform {
namespace {

// Elapsed time turns into a frame number by rounding down and back into time by rounding up, so a
// frame's computed start falls in that same frame and both blink functions agree.
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// The frame under way at `elapsed`: floor(elapsed * 70 / 1 s).
std::int64_t frameAt(std::chrono::nanoseconds elapsed) {
  assert(elapsed.count() >= 0);
  // Whole seconds and the remainder are scaled apart, so a long run does not overflow the product.
  return elapsed.count() / kNanosecondsPerSecond * kFramesPerSecond +
         elapsed.count() % kNanosecondsPerSecond * kFramesPerSecond / kNanosecondsPerSecond;
}

std::chrono::nanoseconds frameStart(std::int64_t frame) {
  const std::int64_t seconds = frame / kFramesPerSecond;
  const std::int64_t rest = frame % kFramesPerSecond;
  // Frame 8 begins at 114,285,715 ns; one nanosecond less still counts as frame 7, and a redraw
  // then would change nothing.
  return std::chrono::nanoseconds(seconds * kNanosecondsPerSecond +
                                  (rest * kNanosecondsPerSecond + kFramesPerSecond - 1) /
                                      kFramesPerSecond);
}

}  // namespace

BlinkPhase blinkPhaseAt(std::chrono::nanoseconds elapsed) {
  const std::int64_t frame = frameAt(elapsed);
  // Frame 20 hides the text (20 / 16 is 1) but shows the cursor (20 / 8 is 2).
  return {.textShown = frame / kTextBlinkFrames % 2 == 0,
          .cursorShown = frame / kCursorBlinkFrames % 2 == 0};
}

std::chrono::nanoseconds nextBlinkChange(std::chrono::nanoseconds elapsed) {
  const std::int64_t frame = frameAt(elapsed);
  return frameStart((frame / kCursorBlinkFrames + 1) * kCursorBlinkFrames);
}

}  // namespace vornellumbrik::platform
