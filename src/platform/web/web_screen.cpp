// The page's text screen: the cell grid's operations, the cursor, and the
// changed cells painted onto the canvas and mirrored as text.
#include "platform/web/web_screen.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "charset/code_page_866.h"
#include "platform/web/web_host.h"

namespace vornellumbrik::platform {
namespace {

// How a cell looks in a phase: its glyph and attribute, whether the blink
// hides it, and the cursor on it (none, the underline, the lower half).
std::uint32_t lookOf(Cell cell, bool hidden, std::uint32_t cursor) {
  return std::uint32_t{cell.glyph} | std::uint32_t{cell.attribute} << 8 |
         std::uint32_t{hidden} << 16 | cursor << 17;
}

}  // namespace

WebScreen::WebScreen(PageMode mode, std::function<void()> beep)
    : cells_(mode.columns, mode.rows), beep_(std::move(beep)) {
  cursor_.visible = true;
}

ScreenInfo WebScreen::screenInfo() {
  ScreenInfo info;
  info.columns = static_cast<std::uint8_t>(cells_.columns());
  info.rows = static_cast<std::uint8_t>(cells_.rows());
  return info;
}

void WebScreen::setTextMode(std::uint8_t columns, std::uint8_t rows, bool) {
  cells_.reset(columns, rows);
  cursor_.row = 1;
  cursor_.column = 1;
  sized_ = false;
}

void WebScreen::writeCells(std::uint8_t row, std::uint8_t column,
                           std::span<const std::uint8_t> glyphs, std::uint8_t attribute) {
  cells_.writeRun(row, column, glyphs, attribute);
}

void WebScreen::moveCursor(std::uint8_t row, std::uint8_t column) {
  cursor_.row = row;
  cursor_.column = column;
}

void WebScreen::setCursorShape(CursorSetting setting) {
  cursor_.visible = setting != CursorSetting::hidden;
  // At the start the cursor was the underline, as the PC leaves it.
  cursor_.shape = setting == CursorSetting::insert ? CursorShape::insert : CursorShape::normal;
}

void WebScreen::scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  cells_.scrollUp(top, bottom, attribute);
  ++scrolled_;
}

void WebScreen::fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  cells_.fill(top, bottom, attribute);
}

void WebScreen::beep() {
  // What the screen shows so far is on the page while the bell sounds.
  flush();
  if (beep_) beep_();
}

void WebScreen::flush() {
  paintedAt_ = Clock::now() - epoch_;
  paint(blinkPhaseAt(paintedAt_));
}

// The blink's next turn after the last flush: once it has come, the wait
// flushes again, in the new phase.
std::optional<WebScreen::Clock::time_point> WebScreen::deadline() {
  if (!cursor_.visible && cells_.blinkingCells() == 0) return std::nullopt;
  return epoch_ + nextBlinkChange(paintedAt_);
}

std::vector<std::uint32_t> WebScreen::cellLooks(BlinkPhase phase) const {
  std::vector<std::uint32_t> looks;
  looks.reserve(static_cast<std::size_t>(cells_.columns() * cells_.rows()));
  const bool cursorDrawn = cursor_.visible && phase.cursorShown;
  for (int row = 1; row <= cells_.rows(); ++row) {
    for (int column = 1; column <= cells_.columns(); ++column) {
      const Cell cell = cells_.at(row, column);
      const bool hidden = blinks(cell) && !phase.textShown;
      const bool cursorHere = cursorDrawn && cursor_.row == row && cursor_.column == column;
      const std::uint32_t cursor = !cursorHere ? 0 : cursor_.shape == CursorShape::insert ? 2 : 1;
      looks.push_back(lookOf(cell, hidden, cursor));
    }
  }
  return looks;
}

void WebScreen::paint(BlinkPhase phase) {
  const int columns = cells_.columns();
  const int rows = cells_.rows();
  std::vector<std::uint32_t> looks = cellLooks(phase);
  const bool everything = !sized_ || looks.size() != shown_.size();
  if (!everything && looks == shown_) return;
  if (!sized_) {
    web::setCanvasSize(canvasWidth(columns), canvasHeight(rows));
    sized_ = true;
  }
  for (int row = 0; row < rows; ++row) {
    int first = columns;
    int last = -1;
    for (int column = 0; column < columns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row * columns + column);
      if (everything || looks[at] != shown_[at]) {
        first = std::min(first, column);
        last = column;
      }
    }
    if (last >= 0) paintSpan(row, first, last, phase);
  }
  shown_ = std::move(looks);
  mirror();
}

// Cells first..last of one row (counted from 0) onto the canvas: the row
// in dots, as the VGA's text mode draws it, then the span of it.
void WebScreen::paintSpan(int row, int first, int last, BlinkPhase phase) {
  const int columns = cells_.columns();
  std::vector<std::uint8_t> cells;
  cells.reserve(2 * static_cast<std::size_t>(columns));
  for (const Cell& cell : cells_.row(row + 1)) {
    cells.push_back(cell.glyph);
    cells.push_back(cell.attribute);
  }
  const TextPage line{columns, 1, cells};
  TextCursor cursor = cursor_;
  cursor.visible = cursor_.visible && cursor_.row == row + 1;
  cursor.row = 1;
  dots_.resize(static_cast<std::size_t>(line.pixelWidth() * line.pixelHeight()));
  renderTextPage(line, phase, cursor, {dots_, line.pixelWidth()});

  const int across = columns == 40 ? 2 : 1;
  const int width = (last - first + 1) * kCellWidth * across;
  rgba_.resize(static_cast<std::size_t>(width) * kCellHeight * 4);
  std::uint8_t* out = rgba_.data();
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint32_t* dots =
        dots_.data() + static_cast<std::ptrdiff_t>(y) * line.pixelWidth() + first * kCellWidth;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t dot = dots[x / across];
      *out++ = static_cast<std::uint8_t>(dot >> 16);
      *out++ = static_cast<std::uint8_t>(dot >> 8);
      *out++ = static_cast<std::uint8_t>(dot);
      *out++ = 0xFF;
    }
  }
  web::paint(rgba_, first * kCellWidth * across, row * kCellHeight, width, kCellHeight);
}

// The rows as text for the page (screen readers, selection, copying): each
// cell's character as the screen shows it, the blanks at the end of a row cut.
void WebScreen::mirror() {
  std::string text;
  for (int row = 1; row <= cells_.rows(); ++row) {
    if (row > 1) text += '\n';
    std::size_t kept = text.size();
    for (const Cell& cell : cells_.row(row)) {
      char utf8[4];
      const std::size_t length = appendUtf8(unicodeFromCodePage866(cell.glyph), utf8, 0);
      text.append(utf8, length);
      if (cell.glyph != ' ' && cell.glyph != 0) kept = text.size();
    }
    text.resize(kept);
  }
  if (text == mirrored_) return;
  mirrored_ = std::move(text);
  web::mirrorRows(mirrored_, scrolled_);
  scrolled_ = 0;
}

}  // namespace vornellumbrik::platform
