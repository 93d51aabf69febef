/*
 * Keeps a text screen in memory as one row-by-row array of glyph and attribute cells. Setting a
 * mode sizes and resets that array and homes the cursor; writes, scrolls and fills then reach it
 * through one accessor with 1-based positions.
 */
#include "platform/posix/detached_screen.h"

#include <algorithm>

namespace vornellumbrik::platform {

DetachedScreen::DetachedScreen() { setTextMode(info_.columns, info_.rows, false); }

void DetachedScreen::setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) {
  info_.columns = columns;
  info_.rows = rows;
  info_.monochrome = monochrome;
  info_.cursorRow = 1;
  info_.cursorColumn = 1;
  cells_.assign(static_cast<std::size_t>(columns) * rows, Cell{});
}

DetachedScreen::Cell& DetachedScreen::at(int row, int column) {
  // A position off the screen lands on the nearest edge cell; with 80 columns, row 2 column 1 is
  // index 80.
  row = std::clamp(row, 1, static_cast<int>(info_.rows));
  column = std::clamp(column, 1, static_cast<int>(info_.columns));
  return cells_[static_cast<std::size_t>((row - 1) * info_.columns + (column - 1))];
}

void DetachedScreen::writeCells(std::uint8_t row, std::uint8_t column,
                                std::span<const std::uint8_t> glyphs, std::uint8_t attribute) {
  int c = column;
  for (const std::uint8_t g : glyphs) {
    // Without this stop, at() would clamp the excess glyphs onto the last column.
    if (c > info_.columns) break;
    at(row, c++) = Cell{g, attribute};
  }
}

void DetachedScreen::moveCursor(std::uint8_t row, std::uint8_t column) {
  info_.cursorRow = row;
  info_.cursorColumn = column;
}

void DetachedScreen::scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  // Going downwards copies each row before it is overwritten; when top equals bottom, only the
  // blanking below runs.
  for (int r = top; r < bottom; ++r) {
    for (int c = 1; c <= info_.columns; ++c) at(r, c) = at(r + 1, c);
  }
  for (int c = 1; c <= info_.columns; ++c) at(bottom, c) = Cell{' ', attribute};
}

void DetachedScreen::fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = 1; c <= info_.columns; ++c) at(r, c) = Cell{' ', attribute};
  }
}

}  // namespace vornellumbrik::platform
