// The text cell memory: runs, bands scrolled and filled, and a count of the
// blinking cells kept with every change.
#include "platform/pc/cell_grid.h"

#include <algorithm>
#include <cassert>

namespace vornellumbrik::platform {

// Cells lie row after row in one vector, and blinking_ always equals the number of cells with the
// blink bit set. To keep that true, every single-cell change goes through put(), and reset()
// replaces all cells and the count together. Reads and writes find their cell through at(), which
// asserts its range, so writeRun(), scrollUp() and fill() first cut their input to the grid.
CellGrid::CellGrid(int columns, int rows) {
  reset(columns, rows);
}

void CellGrid::reset(int columns, int rows) {
  assert(columns >= 0 && rows >= 0);
  columns_ = columns;
  rows_ = rows;
  cells_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Cell{});
  blinking_ = 0;
}

const Cell& CellGrid::at(int row, int column) const {
  assert(row >= 1 && row <= rows_ && column >= 1 && column <= columns_);
  // On 80 columns, row 2, column 1 is index 80.
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::span<const Cell> CellGrid::row(int row) const {
  return {&at(row, 1), static_cast<std::size_t>(columns_)};
}

Cell& CellGrid::cell(int row, int column) {
  return const_cast<Cell&>(at(row, column));
}

void CellGrid::put(int row, int column, Cell value) {
  Cell& c = cell(row, column);
  // Must come before the assignment, since `c` still holds the old cell: steady to blinking adds
  // 1, blinking to blinking adds 0.
  blinking_ += static_cast<int>(blinks(value)) - static_cast<int>(blinks(c));
  c = value;
}

bool CellGrid::clip(int& top, int& bottom) const {
  // Changes the caller's own values: on 25 rows, 20..30 becomes 20..25, and 30..40 becomes 30..25,
  // which is empty.
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  return top <= bottom;
}

int CellGrid::writeRun(int row, int column, std::span<const std::uint8_t> glyphs,
                       std::uint8_t attribute) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return 0;
  const int count = std::min(static_cast<int>(glyphs.size()), columns_ - column + 1);
  for (int i = 0; i < count; ++i) {
    put(row, column + i, Cell{glyphs[static_cast<std::size_t>(i)], attribute});
  }
  return count;
}

void CellGrid::scrollUp(int top, int bottom, std::uint8_t attribute) {
  if (!clip(top, bottom)) return;
  // Goes downwards so that each row is copied before it is overwritten.
  for (int r = top; r < bottom; ++r) {
    for (int c = 1; c <= columns_; ++c) put(r, c, at(r + 1, c));
  }
  fill(bottom, bottom, attribute);
}

void CellGrid::fill(int top, int bottom, std::uint8_t attribute) {
  if (!clip(top, bottom)) return;
  for (int r = top; r <= bottom; ++r) {
    for (int c = 1; c <= columns_; ++c) put(r, c, Cell{' ', attribute});
  }
}

}  // namespace vornellumbrik::platform
