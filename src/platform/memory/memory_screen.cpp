#include "platform/memory/memory_screen.h"

#include <cassert>

namespace vornellumbrik::platform {

MemoryScreen::MemoryScreen(ScreenInfo info)
    : info_(info), cells_(static_cast<std::size_t>(info.columns) * info.rows) {}

ScreenInfo MemoryScreen::screenInfo() { return info_; }

void MemoryScreen::setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) {
  ++modeSwitches_;
  info_.columns = columns;
  info_.rows = rows;
  info_.monochrome = monochrome;
  info_.textMode = true;
  info_.cursorRow = 1;
  info_.cursorColumn = 1;
  cells_.assign(static_cast<std::size_t>(columns) * rows, Cell{});
}

Cell& MemoryScreen::at(int row, int column) {
  assert(row >= 1 && row <= info_.rows && column >= 1 && column <= info_.columns);
  return cells_[static_cast<std::size_t>((row - 1) * info_.columns + (column - 1))];
}

const Cell& MemoryScreen::cell(int row, int column) const {
  return const_cast<MemoryScreen*>(this)->at(row, column);
}

std::string MemoryScreen::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= info_.columns; ++c) text += static_cast<char>(cell(row, c).glyph);
  return text;
}

void MemoryScreen::writeCells(std::uint8_t row, std::uint8_t column,
                              std::span<const std::uint8_t> glyphs, std::uint8_t attribute) {
  assert(column + glyphs.size() - 1 <= info_.columns);
  ++cellWrites_;
  int c = column;
  for (std::uint8_t g : glyphs) at(row, c++) = Cell{g, attribute};
}

void MemoryScreen::preset(int row, int column, std::string_view glyphs, std::uint8_t attribute) {
  for (char g : glyphs) at(row, column++) = Cell{static_cast<std::uint8_t>(g), attribute};
}

void MemoryScreen::moveCursor(std::uint8_t row, std::uint8_t column) {
  info_.cursorRow = row;
  info_.cursorColumn = column;
}

void MemoryScreen::setCursorShape(CursorSetting setting) { cursorSetting_ = setting; }

void MemoryScreen::scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  for (int r = top; r < bottom; ++r) {
    for (int c = 1; c <= info_.columns; ++c) at(r, c) = at(r + 1, c);
  }
  for (int c = 1; c <= info_.columns; ++c) at(bottom, c) = Cell{' ', attribute};
}

void MemoryScreen::fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = 1; c <= info_.columns; ++c) at(r, c) = Cell{' ', attribute};
  }
}

}  // namespace vornellumbrik::platform
