// The detached screen: its cells kept on a grid, shown nowhere.
#include "platform/pc/detached_screen.h"

namespace vornellumbrik::platform {

// Records drawing calls without showing them: the size and cursor go to info_, the cells to a grid
// of the same size. info_ must stay declared before cells_, whose construction reads its default
// size.
DetachedScreen::DetachedScreen() : cells_(info_.columns, info_.rows) {}

void DetachedScreen::setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) {
  // Fields not named here, the cursor's among them, return to their defaults.
  info_ = ScreenInfo{.monochrome = monochrome, .columns = columns, .rows = rows};
  cells_.reset(columns, rows);
}

void DetachedScreen::writeCells(std::uint8_t row, std::uint8_t column,
                                std::span<const std::uint8_t> glyphs, std::uint8_t attribute) {
  // Nothing is asserted here; the grid cuts a run at the right edge.
  cells_.writeRun(row, column, glyphs, attribute);
}

void DetachedScreen::moveCursor(std::uint8_t row, std::uint8_t column) {
  info_.cursorRow = row;
  info_.cursorColumn = column;
}

void DetachedScreen::scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  cells_.scrollUp(top, bottom, attribute);
}

void DetachedScreen::fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  cells_.fill(top, bottom, attribute);
}

}  // namespace vornellumbrik::platform
