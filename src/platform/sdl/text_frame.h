// What the window shows, handed from the dialogue's thread to the window's:
// a copy of the cells and the cursor, published at each flush and taken by
// the window when it draws. Only the latest frame counts.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/pc/cell_grid.h"
#include "platform/pc/vga/text_renderer.h"

namespace vornellumbrik::platform {

struct TextFrame {
  int columns = 80;
  int rows = 25;
  std::vector<std::uint8_t> cells;  // as TextPage has them: glyph, attribute, row by row
  TextCursor cursor;

  TextPage page() const { return {columns, rows, cells}; }
};

class FrameMailbox {
 public:
  // The dialogue's thread: `cells` and `cursor` become the latest frame.
  void publish(const CellGrid& cells, const TextCursor& cursor);
  // The window's thread: the latest frame into `frame`, when one has come
  // since the last take; false (and `frame` untouched) when none has.
  bool take(TextFrame& frame);

 private:
  std::mutex mutex_;
  TextFrame latest_;
  bool fresh_ = false;
};

}  // namespace vornellumbrik::platform
