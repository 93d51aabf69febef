// The in-memory screen: the cells on a grid, and counts of what was done.
#include "platform/memory/memory_screen.h"

#include <cassert>

namespace vornellumbrik::platform {

// Drawing calls change cells in a CellGrid, while the size and cursor live in info_; cell(),
// rowText() and the counters then read back what was done. The grid and info_ must agree on the
// size, so the constructor and setTextMode() set both. The asserts check against info_ because the
// grid cuts or ignores what lies outside it without a word.
MemoryScreen::MemoryScreen(ScreenInfo info) : info_(info), cells_(info.columns, info.rows) {}

ScreenInfo MemoryScreen::screenInfo() {
  return info_;
}

void MemoryScreen::setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) {
  ++modeSwitches_;
  // The mode's size, the cursor home, every cell blank.
  info_ = ScreenInfo{.textMode = true,
                     .monochrome = monochrome,
                     .switchable = info_.switchable,
                     .columns = columns,
                     .rows = rows};
  cells_.reset(columns, rows);
}

const Cell& MemoryScreen::cell(int row, int column) const {
  return cells_.at(row, column);
}

std::string MemoryScreen::rowText(int row) const {
  std::string text;
  for (const Cell& c : cells_.row(row)) text += static_cast<char>(c.glyph);
  return text;
}

void MemoryScreen::writeCells(std::uint8_t row, std::uint8_t column,
                              std::span<const std::uint8_t> glyphs, std::uint8_t attribute) {
  // Columns count from 1, so the last glyph lands on column + size - 1: on 80 columns, two glyphs
  // at column 79 end at 80 and pass, three do not.
  assert(column + glyphs.size() - 1 <= info_.columns);
  // One call counts once, however many glyphs it carries.
  ++cellWrites_;
  cells_.writeRun(row, column, glyphs, attribute);
}

// Leaves cellWrites_ alone, so the count covers writeCells() calls only.
void MemoryScreen::preset(int row, int column, std::string_view glyphs, std::uint8_t attribute) {
  assert(column + static_cast<int>(glyphs.size()) - 1 <= info_.columns);
  cells_.writeRun(row, column,
                  {reinterpret_cast<const std::uint8_t*>(glyphs.data()), glyphs.size()}, attribute);
}

void MemoryScreen::moveCursor(std::uint8_t row, std::uint8_t column) {
  info_.cursorRow = row;
  info_.cursorColumn = column;
}

void MemoryScreen::setCursorShape(CursorSetting setting) {
  cursorSetting_ = setting;
}

void MemoryScreen::scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  assert(top >= 1 && top <= bottom && bottom <= info_.rows);
  cells_.scrollUp(top, bottom, attribute);
}

void MemoryScreen::fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  assert(top >= 1 && top <= bottom && bottom <= info_.rows);
  cells_.fill(top, bottom, attribute);
}

}  // namespace vornellumbrik::platform
