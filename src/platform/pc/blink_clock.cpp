// The blink clock: frame k of the 70 Hz refresh begins at ceil(k / 70 s), in
// whole nanoseconds; the drawn blink's phase, its timer and the cells it
// repaints.
#include "platform/pc/blink_clock.h"

#include <algorithm>
#include <cassert>

namespace vornellumbrik::platform {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// The frame under way at `elapsed`: floor(elapsed * 70 / 1 s).
std::int64_t frameAt(std::chrono::nanoseconds elapsed) {
  assert(elapsed.count() >= 0);
  return elapsed.count() / kNanosecondsPerSecond * kFramesPerSecond +
         elapsed.count() % kNanosecondsPerSecond * kFramesPerSecond / kNanosecondsPerSecond;
}

std::chrono::nanoseconds frameStart(std::int64_t frame) {
  const std::int64_t seconds = frame / kFramesPerSecond;
  const std::int64_t rest = frame % kFramesPerSecond;
  return std::chrono::nanoseconds(seconds * kNanosecondsPerSecond +
                                  (rest * kNanosecondsPerSecond + kFramesPerSecond - 1) /
                                      kFramesPerSecond);
}

}  // namespace

BlinkPhase blinkPhaseAt(std::chrono::nanoseconds elapsed) {
  const std::int64_t frame = frameAt(elapsed);
  return {.textShown = frame / kTextBlinkFrames % 2 == 0,
          .cursorShown = frame / kCursorBlinkFrames % 2 == 0};
}

std::chrono::nanoseconds nextBlinkChange(std::chrono::nanoseconds elapsed) {
  const std::int64_t frame = frameAt(elapsed);
  return frameStart((frame / kCursorBlinkFrames + 1) * kCursorBlinkFrames);
}

void DrawnBlink::cellsChanged() {
  if (cells_.blinkingCells() != 0) return;
  shown_ = true;
  next_ = {};
}

std::optional<DrawnBlink::Clock::time_point> DrawnBlink::deadline() {
  if (cells_.blinkingCells() == 0) {
    next_ = {};
    return std::nullopt;
  }
  if (next_ == Clock::time_point{}) next_ = Clock::now() + kInterval;
  return next_;
}

bool DrawnBlink::turn(int rows, int columns,
                      const std::function<void(int row, int column)>& repaint) {
  if (cells_.blinkingCells() == 0) return false;
  shown_ = !shown_;
  // After a late turn the next is due at once, not a burst of the missed ones.
  next_ = std::max(next_ + kInterval, Clock::now());
  repaintBlinking(rows, columns, repaint);
  return true;
}

bool DrawnBlink::showAll(int rows, int columns,
                         const std::function<void(int row, int column)>& repaint) {
  if (shown_) return false;
  shown_ = true;
  repaintBlinking(rows, columns, repaint);
  return true;
}

void DrawnBlink::repaintBlinking(int rows, int columns,
                                 const std::function<void(int row, int column)>& repaint) const {
  const int lastRow = std::min(rows, cells_.rows());
  const int lastColumn = std::min(columns, cells_.columns());
  for (int r = 1; r <= lastRow; ++r) {
    for (int c = 1; c <= lastColumn; ++c) {
      if (blinks(cells_.at(r, c))) repaint(r, c);
    }
  }
}

}  // namespace vornellumbrik::platform
