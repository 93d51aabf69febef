// The page's text screen: the cells whose look changed painted onto the
// canvases, the cursor over them, and the rows mirrored as text.
#include "platform/web/web_screen.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "charset/code_page_866.h"
#include "platform/pc/standard_palette.h"

namespace vornellumbrik::platform {
namespace {

// A cell that the upper layer leaves clear: the screen below shows.
constexpr std::uint32_t kClear = 0xFFFFFFFF;

// How a cell looks on `layer`: its glyph and attribute, and whether it is
// drawn blank; kClear where the layer does not hold it.
std::uint32_t lookOf(Cell cell, web::ScreenLayer layer) {
  const bool blinking = blinks(cell);
  if (layer == web::ScreenLayer::blinking && !blinking) return kClear;
  const bool blank = layer == web::ScreenLayer::screen && blinking;
  return std::uint32_t{cell.glyph} | std::uint32_t{cell.attribute} << 8 |
         std::uint32_t{blank} << 16;
}

}  // namespace

WebScreen::WebScreen(TextMode mode, std::function<void()> beep)
    : CellScreen(mode.screenInfo()), beep_(std::move(beep)) {}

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
  takeDamage();
  paintLayers();
  if (!blinking_) {
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - epoch_;
    web::setBlinking(true, elapsed.count());
    blinking_ = true;
  }
}

void WebScreen::paintLast() {
  takeDamage();
  paintLayers();
  web::setBlinking(false, 0);
  blinking_ = false;
}

// The cursor as the VGA draws it: the scan lines of its shape across the
// whole cell, in the cell's foreground colour.
web::CursorBox WebScreen::cursorBox() const {
  web::CursorBox box;
  box.visible = !cursorHidden() && cursorRow() >= 1 && cursorRow() <= rows() &&
                cursorColumn() >= 1 && cursorColumn() <= columns();
  if (!box.visible) return box;
  const int across = columns() == 40 ? 2 : 1;
  const int firstLine = cursorFirstLine(
      cursorShape() == CursorSetting::insert ? CursorShape::insert : CursorShape::normal);
  box.x = (cursorColumn() - 1) * kCellWidth * across;
  box.y = (cursorRow() - 1) * kCellHeight + firstLine;
  box.width = kCellWidth * across;
  box.height = kCellHeight - firstLine;
  box.rgb = kStandardPalette[cells().at(cursorRow(), cursorColumn()).attribute & 0x0F];
  return box;
}

// Each layer's cells whose look changed (all of them after a change of
// mode), row by row from the first changed cell to the last; then the
// cursor and the rows' text.
void WebScreen::paintLayers() {
  const int width = columns();
  const int height = rows();
  const bool everything = !sized_;
  if (!sized_) {
    web::setCanvasSize(canvasWidth(width), canvasHeight(height));
    sized_ = true;
  }
  for (const web::ScreenLayer layer : {web::ScreenLayer::screen, web::ScreenLayer::blinking}) {
    std::vector<std::uint32_t> looks;
    looks.reserve(static_cast<std::size_t>(width * height));
    for (int row = 1; row <= height; ++row) {
      for (const Cell& cell : cells().row(row)) looks.push_back(lookOf(cell, layer));
    }
    std::vector<std::uint32_t>& shown = shown_[static_cast<int>(layer)];
    const bool all = everything || shown.size() != looks.size();
    if (!all && looks == shown) continue;
    for (int row = 0; row < height; ++row) {
      int first = width;
      int last = -1;
      for (int column = 0; column < width; ++column) {
        const std::size_t at = static_cast<std::size_t>(row * width + column);
        if (all || looks[at] != shown[at]) {
          first = std::min(first, column);
          last = column;
        }
      }
      if (last >= 0) paintSpan(layer, row, first, last);
    }
    shown = std::move(looks);
  }
  const web::CursorBox cursor = cursorBox();
  if (cursor != cursor_) {
    web::showCursor(cursor);
    cursor_ = cursor;
  }
  mirror();
}

// Cells first..last of one row (counted from 0) onto a layer: the row in
// dots, as the VGA's text mode draws it (the blinking cells blank on the
// screen below, shown on the layer above, which is clear elsewhere), then
// the span of it.
void WebScreen::paintSpan(web::ScreenLayer layer, int row, int first, int last) {
  const int width = columns();
  const bool upper = layer == web::ScreenLayer::blinking;
  std::vector<std::uint8_t> page;
  page.reserve(2 * static_cast<std::size_t>(width));
  for (const Cell& cell : cells().row(row + 1)) {
    page.push_back(cell.glyph);
    page.push_back(cell.attribute);
  }
  const TextPage line{width, 1, page};
  dots_.resize(static_cast<std::size_t>(line.pixelWidth() * line.pixelHeight()));
  renderTextPage(line, {.textShown = upper, .cursorShown = false}, TextCursor{},
                 {dots_, line.pixelWidth()});

  const int across = width == 40 ? 2 : 1;
  const int spanWidth = (last - first + 1) * kCellWidth * across;
  rgba_.resize(static_cast<std::size_t>(spanWidth) * kCellHeight * 4);
  std::uint8_t* out = rgba_.data();
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint32_t* dots =
        dots_.data() + static_cast<std::ptrdiff_t>(y) * line.pixelWidth() + first * kCellWidth;
    for (int x = 0; x < spanWidth; ++x) {
      const int dot = x / across;
      const bool clear = upper && !blinks(cells().at(row + 1, first + 1 + dot / kCellWidth));
      const std::uint32_t rgb = dots[dot];
      *out++ = static_cast<std::uint8_t>(rgb >> 16);
      *out++ = static_cast<std::uint8_t>(rgb >> 8);
      *out++ = static_cast<std::uint8_t>(rgb);
      *out++ = clear ? 0x00 : 0xFF;
    }
  }
  web::paint(layer, rgba_, first * kCellWidth * across, row * kCellHeight, spanWidth, kCellHeight);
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
