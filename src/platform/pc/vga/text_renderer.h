// The VGA's text mode drawn into pixels: each cell 9 by 16 dots, its glyph
// from the code page 866 table, its colours from the attribute byte, blinking
// and the cursor as the blink phase has them. Pure: no window, no device;
// the window puts the pixels on the screen and scales them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/blink_clock.h"
#include "platform/text_screen.h"

namespace vornellumbrik::platform {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;

// A text screen as the VGA's text memory holds it: row by row, for each cell
// its glyph byte and then its attribute byte. Any cell grid can be shown so.
struct TextPage {
  int columns = 80;
  int rows = 25;
  std::span<const std::uint8_t> cells;  // 2 * columns * rows bytes

  int pixelWidth() const { return columns * kCellWidth; }
  int pixelHeight() const { return rows * kCellHeight; }
};

// Where the cursor is, counted from 1 as on the TextScreen. A cursor outside
// the page is not drawn.
struct TextCursor {
  bool visible = false;
  CursorShape shape = CursorShape::normal;
  int row = 1;
  int column = 1;
  friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

// The scan lines the cursor covers, from this one to the cell's last: the
// bottom two for the underline, the lower half in insert mode.
constexpr int cursorFirstLine(CursorShape shape) {
  return shape == CursorShape::insert ? kCellHeight / 2 : kCellHeight - 2;
}

// 32-bit pixels, 0xAARRGGBB with alpha FFh (SDL's ARGB8888); `pitch` pixels
// from the start of one line to the next, at least page.pixelWidth().
struct PixelTarget {
  std::span<std::uint32_t> pixels;
  int pitch = 0;
};

// Draws the whole page into `target`, which must hold pixelHeight() lines.
void renderTextPage(const TextPage& page, BlinkPhase phase, const TextCursor& cursor,
                    PixelTarget target);

// The same into a buffer of its own, pixelWidth() pixels a line.
std::vector<std::uint32_t> renderTextPage(const TextPage& page, BlinkPhase phase,
                                          const TextCursor& cursor);

}  // namespace vornellumbrik::platform
