// The drawn blink: its phase, its timer and the cells it repaints.
#include "platform/pc/drawn_blink.h"

#include <algorithm>

namespace vornellumbrik::platform {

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
