// The frame mailbox: a copy in, a swap out, under one lock.
#include "platform/sdl/text_frame.h"

#include <utility>

namespace vornellumbrik::platform {

void FrameMailbox::publish(const CellGrid& cells, const TextCursor& cursor) {
  std::lock_guard lock(mutex_);
  latest_.columns = cells.columns();
  latest_.rows = cells.rows();
  latest_.cells.resize(2 * static_cast<std::size_t>(cells.columns() * cells.rows()));
  std::size_t at = 0;
  for (int row = 1; row <= cells.rows(); ++row) {
    for (const Cell& cell : cells.row(row)) {
      latest_.cells[at++] = cell.glyph;
      latest_.cells[at++] = cell.attribute;
    }
  }
  latest_.cursor = cursor;
  fresh_ = true;
}

bool FrameMailbox::take(TextFrame& frame) {
  std::lock_guard lock(mutex_);
  if (!fresh_) return false;
  // The taker's old frame becomes the buffer the next publish fills.
  std::swap(frame, latest_);
  fresh_ = false;
  return true;
}

}  // namespace vornellumbrik::platform
