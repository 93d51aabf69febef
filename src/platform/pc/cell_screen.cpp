// The cell screen: the operations on the grid within the range contracts, the
// cursor, the damage they leave, and the drawn blink's turns.
#include "platform/pc/cell_screen.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace vornellumbrik::platform {

// Row r starts as the rectangle r..r by columns 1..0, which is empty but already knows its row;
// add() then changes only the columns.
CellDamage::CellDamage(int rows) : rows_(static_cast<std::size_t>(std::max(rows, 0))) {
  for (int r = 1; r <= rows; ++r) rows_[static_cast<std::size_t>(r - 1)] = {r, r, 1, 0};
}

void CellDamage::add(const CellRect& cells) {
  if (cells.empty()) return;
  assert(cells.top >= 1 && cells.bottom <= static_cast<int>(rows_.size()));
  // A row keeps one span, so the gap between two changes counts as changed too: columns 3..5 and
  // then 10..12 leave 3..12.
  for (int r = cells.top; r <= cells.bottom; ++r) {
    CellRect& span = rows_[static_cast<std::size_t>(r - 1)];
    if (span.empty()) {
      span.left = cells.left;
      span.right = cells.right;
    } else {
      span.left = std::min(span.left, cells.left);
      span.right = std::max(span.right, cells.right);
    }
  }
}

bool CellDamage::empty() const {
  return std::all_of(rows_.begin(), rows_.end(), [](const CellRect& span) { return span.empty(); });
}

CellRect CellDamage::row(int row) const {
  assert(row >= 1 && row <= static_cast<int>(rows_.size()));
  return rows_[static_cast<std::size_t>(row - 1)];
}

CellRect CellDamage::bounds() const {
  CellRect all;
  for (const CellRect& span : rows_) {
    if (span.empty()) continue;
    if (all.empty()) {
      all = span;
      continue;
    }
    // Rows are visited from the top down, so the first changed row fixes the top and the latest
    // one is the bottom. Row 2 with columns 5..9 and row 4 with columns 1..3 give rows 2..4,
    // columns 1..9.
    all.bottom = span.bottom;
    all.left = std::min(all.left, span.left);
    all.right = std::max(all.right, span.right);
  }
  return all;
}

CellScreen::CellScreen(ScreenInfo found, Blink blink)
    : mode_(found),
      grid_(found.columns, found.rows),
      cursorRow_(std::clamp<int>(found.cursorRow, 1, std::max<int>(found.rows, 1))),
      cursorColumn_(std::clamp<int>(found.cursorColumn, 1, std::max<int>(found.columns, 1))),
      damage_(found.rows) {
  assert(found.columns >= 1 && found.rows >= 1);
  redrawAll();
  // The drawn blink keeps a reference to grid_, so mode switches must reset that grid in place.
  if (blink == Blink::drawn) drawnBlink_.emplace(grid_);
}

ScreenInfo CellScreen::screenInfo() {
  // The cursor place in mode_ is only the one found at the start, so it is replaced by the current
  // one.
  ScreenInfo info = mode_;
  info.cursorRow = static_cast<std::uint8_t>(cursorRow());
  info.cursorColumn = static_cast<std::uint8_t>(cursorColumn());
  return info;
}

void CellScreen::setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) {
  assert(columns >= 1 && rows >= 1);
  columns = std::max<std::uint8_t>(columns, 1);
  rows = std::max<std::uint8_t>(rows, 1);
  mode_.textMode = true;
  mode_.monochrome = monochrome;
  mode_.columns = columns;
  mode_.rows = rows;
  grid_.reset(columns, rows);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  // The damage must have the new number of rows before changed() marks the whole screen in it.
  // What the old one held is dropped, as every cell is marked again.
  damage_ = CellDamage(rows);
  changed({CellChange::Kind::modeSet, {1, rows, 1, columns}, Cell{}.attribute});
}

void CellScreen::writeCells(std::uint8_t row, std::uint8_t column,
                            std::span<const std::uint8_t> glyphs, std::uint8_t attribute) {
  assert(row >= 1 && row <= rows() && column >= 1 && column <= columns());
  // Only the cells really written are reported: five glyphs from column 78 of 80 write three, and
  // the change covers columns 78..80.
  const int written = grid_.writeRun(row, column, glyphs, attribute);
  if (written == 0) return;
  changed({CellChange::Kind::written, {row, row, column, column + written - 1}, attribute});
}

void CellScreen::moveCursor(std::uint8_t row, std::uint8_t column) {
  cursorRow_ = std::clamp<int>(row, 1, rows());
  cursorColumn_ = std::clamp<int>(column, 1, columns());
}

void CellScreen::setCursorShape(CursorSetting setting) {
  cursorHidden_ = setting == CursorSetting::hidden;
  // Hiding leaves the last visible shape in place, so cursorShape() still answers with it.
  if (!cursorHidden_) cursorShape_ = setting;
}

void CellScreen::scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  changeBand(CellChange::Kind::scrolled, top, bottom, attribute);
}

void CellScreen::fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  changeBand(CellChange::Kind::filled, top, bottom, attribute);
}

void CellScreen::changeBand(CellChange::Kind kind, int top, int bottom, std::uint8_t attribute) {
  assert(top >= 1 && top <= bottom && bottom <= rows());
  // With assertions off, rows 20..30 of a 25-row screen become 20..25, and a band wholly outside
  // becomes empty and changes nothing.
  const CellRect band{std::max(top, 1), std::min(bottom, rows()), 1, columns()};
  if (band.empty()) return;
  if (kind == CellChange::Kind::scrolled) {
    grid_.scrollUp(band.top, band.bottom, attribute);
  } else {
    grid_.fill(band.top, band.bottom, attribute);
  }
  changed({kind, band, attribute});
}

// The grid already holds the result. The painter is told last, so that one painting at once finds
// the damage recorded and gets the right answer from blankNow().
void CellScreen::changed(const CellChange& change) {
  damage_.add(change.cells);
  if (drawnBlink_) drawnBlink_->cellsChanged();
  cellsChanged(change);
}

CellDamage CellScreen::takeDamage() {
  // The fresh damage is sized by the current rows, ready for the next add().
  return std::exchange(damage_, CellDamage(rows()));
}

void CellScreen::redraw(const CellRect& cells) {
  // A rectangle wholly off the screen turns empty when clipped, and add() ignores it: row 30 of 25
  // becomes rows 30..25.
  damage_.add({std::max(cells.top, 1), std::min(cells.bottom, rows()), std::max(cells.left, 1),
               std::min(cells.right, columns())});
}

std::optional<std::chrono::steady_clock::time_point> CellScreen::deadline() {
  if (!drawnBlink_) return std::nullopt;
  return drawnBlink_->deadline();
}

void CellScreen::onDeadline() {
  if (!drawnBlink_) return;
  // The phase flips before the first blinkTurned(), so blankNow() already answers for the new one.
  // By default the calls only gather damage, which the flush below paints; when no cell blinks
  // there is no flush.
  const bool turned = drawnBlink_->turn(rows(), columns(),
                                        [this](int row, int column) { blinkTurned(row, column); });
  if (turned) flush();
}

// Unlike onDeadline(), this does not flush; a display that relies on the default blinkTurned() has
// to paint the damage afterwards.
bool CellScreen::showBlinkingText() {
  if (!drawnBlink_) return false;
  return drawnBlink_->showAll(rows(), columns(),
                              [this](int row, int column) { blinkTurned(row, column); });
}

}  // namespace vornellumbrik::platform
