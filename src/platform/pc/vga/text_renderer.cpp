// The text mode's dots, cell by cell: eight from the glyph, a ninth that
// continues the line and box characters, the blink and the cursor on top.
#include "platform/pc/vga/text_renderer.h"

#include <cassert>
#include <cstddef>

#include "platform/pc/standard_palette.h"
#include "platform/pc/vga/vga_glyphs.h"

namespace vornellumbrik::platform {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;
// The line and box characters whose eighth dot goes on into the ninth, so
// that their lines join from cell to cell; every other glyph has a blank gap.
constexpr std::uint8_t kFirstLineGraphic = 0xC0;
constexpr std::uint8_t kLastLineGraphic = 0xDF;

struct CellLook {
  std::uint32_t foreground;
  std::uint32_t background;
  const Glyph* glyph;  // nullptr while a blinking cell is in its off phase
  bool ninthDot;       // the ninth dot repeats the eighth
  int cursorFrom;      // first scan line of the cursor; kCellHeight for none
};

void drawCell(const CellLook& look, std::uint32_t* topLeft, int pitch) {
  for (int line = 0; line < kCellHeight; ++line) {
    std::uint32_t* dot = topLeft + static_cast<std::ptrdiff_t>(line) * pitch;
    if (line >= look.cursorFrom) {
      for (int x = 0; x < kCellWidth; ++x) dot[x] = look.foreground;
      continue;
    }
    const unsigned bits = look.glyph ? (*look.glyph)[static_cast<std::size_t>(line)] : 0u;
    for (int x = 0; x < kGlyphWidth; ++x) {
      dot[x] = (bits & (0x80u >> x)) != 0 ? look.foreground : look.background;
    }
    dot[kGlyphWidth] = look.ninthDot && (bits & 1u) != 0 ? look.foreground : look.background;
  }
}

}  // namespace

void renderTextPage(const TextPage& page, BlinkPhase phase, const TextCursor& cursor,
                    PixelTarget target) {
  assert(page.columns > 0 && page.rows > 0);
  assert(page.cells.size() == 2 * static_cast<std::size_t>(page.columns * page.rows));
  assert(target.pitch >= page.pixelWidth());
  assert(target.pixels.size() >=
         static_cast<std::size_t>(target.pitch) * static_cast<std::size_t>(page.pixelHeight() - 1) +
             static_cast<std::size_t>(page.pixelWidth()));
  const bool cursorDrawn = cursor.visible && phase.cursorShown;
  for (int row = 0; row < page.rows; ++row) {
    for (int column = 0; column < page.columns; ++column) {
      const std::size_t at = 2 * static_cast<std::size_t>(row * page.columns + column);
      const std::uint8_t glyph = page.cells[at];
      const std::uint8_t attribute = page.cells[at + 1];
      const bool hidden = (attribute & kBlinkBit) != 0 && !phase.textShown;
      const bool cursorHere = cursorDrawn && cursor.row == row + 1 && cursor.column == column + 1;
      const CellLook look{
          .foreground = kOpaque | kStandardPalette[attribute & 0x0F],
          .background = kOpaque | kStandardPalette[(attribute >> 4) & 0x07],
          .glyph = hidden ? nullptr : &kVgaGlyphs[glyph],
          .ninthDot = glyph >= kFirstLineGraphic && glyph <= kLastLineGraphic,
          .cursorFrom = cursorHere ? cursorFirstLine(cursor.shape) : kCellHeight,
      };
      drawCell(look,
               target.pixels.data() +
                   static_cast<std::ptrdiff_t>(row) * kCellHeight * target.pitch +
                   column * kCellWidth,
               target.pitch);
    }
  }
}

std::vector<std::uint32_t> renderTextPage(const TextPage& page, BlinkPhase phase,
                                          const TextCursor& cursor) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(page.pixelWidth()) *
                                    static_cast<std::size_t>(page.pixelHeight()));
  renderTextPage(page, phase, cursor, {pixels, page.pixelWidth()});
  return pixels;
}

}  // namespace vornellumbrik::platform
