// The page's text screen: the cells whose look changed painted onto the
// canvas, the blink clock's turns, and the rows mirrored as text.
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

ScreenInfo foundIn(PageMode mode) {
  ScreenInfo info;
  info.columns = mode.columns;
  info.rows = mode.rows;
  return info;
}

}  // namespace

WebScreen::WebScreen(PageMode mode, std::function<void()> beep)
    : CellScreen(foundIn(mode)), beep_(std::move(beep)) {}

void WebScreen::cellsChanged(const CellChange& change) {
  if (change.kind == CellChange::Kind::scrolled) ++scrolled_;
  if (change.kind == CellChange::Kind::modeSet) sized_ = false;
}

void WebScreen::soundBell() {
  // What the screen shows so far is on the page while the bell sounds.
  flush();
  if (beep_) beep_();
}

void WebScreen::paint() {
  paintedAt_ = Clock::now() - epoch_;
  paintIn(blinkPhaseAt(paintedAt_));
}

// The blink clock's next turn after the last flush: once it has come, the
// wait flushes again, in the new phase.
std::optional<WebScreen::Clock::time_point> WebScreen::BlinkTurns::deadline() {
  if (screen_.cursorHidden() && screen_.cells().blinkingCells() == 0) return std::nullopt;
  return screen_.epoch_ + nextBlinkChange(screen_.paintedAt_);
}

std::vector<std::uint32_t> WebScreen::cellLooks(BlinkPhase phase) const {
  std::vector<std::uint32_t> looks;
  looks.reserve(static_cast<std::size_t>(columns() * rows()));
  const bool cursorDrawn = !cursorHidden() && phase.cursorShown;
  const bool insert = cursorShape() == CursorSetting::insert;
  for (int row = 1; row <= rows(); ++row) {
    for (int column = 1; column <= columns(); ++column) {
      const Cell cell = cells().at(row, column);
      const bool hidden = blinks(cell) && !phase.textShown;
      const bool cursorHere = cursorDrawn && cursorRow() == row && cursorColumn() == column;
      const std::uint32_t cursor = !cursorHere ? 0 : insert ? 2 : 1;
      looks.push_back(lookOf(cell, hidden, cursor));
    }
  }
  return looks;
}

void WebScreen::paintIn(BlinkPhase phase) {
  const int width = columns();
  const int height = rows();
  // The damage is in the looks: a cell is painted when its look changed.
  takeDamage();
  std::vector<std::uint32_t> looks = cellLooks(phase);
  const bool everything = !sized_ || looks.size() != shown_.size();
  if (!everything && looks == shown_) return;
  if (!sized_) {
    web::setCanvasSize(canvasWidth(width), canvasHeight(height));
    sized_ = true;
  }
  for (int row = 0; row < height; ++row) {
    int first = width;
    int last = -1;
    for (int column = 0; column < width; ++column) {
      const std::size_t at = static_cast<std::size_t>(row * width + column);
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
  const int width = columns();
  std::vector<std::uint8_t> page;
  page.reserve(2 * static_cast<std::size_t>(width));
  for (const Cell& cell : cells().row(row + 1)) {
    page.push_back(cell.glyph);
    page.push_back(cell.attribute);
  }
  const TextPage line{width, 1, page};
  // At the start the cursor was the underline, as the PC leaves it.
  const TextCursor cursor{
      .visible = !cursorHidden() && cursorRow() == row + 1,
      .shape = cursorShape() == CursorSetting::insert ? CursorShape::insert : CursorShape::normal,
      .row = 1,
      .column = cursorColumn()};
  dots_.resize(static_cast<std::size_t>(line.pixelWidth() * line.pixelHeight()));
  renderTextPage(line, phase, cursor, {dots_, line.pixelWidth()});

  const int across = width == 40 ? 2 : 1;
  const int spanWidth = (last - first + 1) * kCellWidth * across;
  rgba_.resize(static_cast<std::size_t>(spanWidth) * kCellHeight * 4);
  std::uint8_t* out = rgba_.data();
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint32_t* dots =
        dots_.data() + static_cast<std::ptrdiff_t>(y) * line.pixelWidth() + first * kCellWidth;
    for (int x = 0; x < spanWidth; ++x) {
      const std::uint32_t dot = dots[x / across];
      *out++ = static_cast<std::uint8_t>(dot >> 16);
      *out++ = static_cast<std::uint8_t>(dot >> 8);
      *out++ = static_cast<std::uint8_t>(dot);
      *out++ = 0xFF;
    }
  }
  web::paint(rgba_, first * kCellWidth * across, row * kCellHeight, spanWidth, kCellHeight);
}

// The rows as text for the page (screen readers, selection, copying): each
// cell's character as the screen shows it, the blanks at the end of a row cut.
void WebScreen::mirror() {
  std::string text;
  for (int row = 1; row <= rows(); ++row) {
    if (row > 1) text += '\n';
    std::size_t kept = text.size();
    for (const Cell& cell : cells().row(row)) {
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
