// The text mode in pixels: the glyph's dots in the attribute's colours, the
// ninth dot, blinking, the cursor's two shapes, the modes' sizes, the pitch.
#include "platform/pc/vga/text_renderer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "platform/pc/standard_palette.h"
#include "platform/pc/vga/vga_glyphs.h"

namespace vornellumbrik::platform {
namespace {

// IBM RGBI worked out from the colour number's bits, as the monitor does it:
// each colour bit gives AAh, intensity 55h more to all three; the monitor
// halves the green of colour 6, making brown of dark yellow.
std::uint32_t rgbi(int colour) {
  // Colour 14 is 1110 in binary: intensity 55h, red and green AAh + 55h = FFh, blue 55h, together
  // FFFFFF55h.
  const std::uint32_t intensity = (colour & 8) != 0 ? 0x55 : 0;
  const std::uint32_t red = ((colour & 4) != 0 ? 0xAA : 0) + intensity;
  std::uint32_t green = ((colour & 2) != 0 ? 0xAA : 0) + intensity;
  const std::uint32_t blue = ((colour & 1) != 0 ? 0xAA : 0) + intensity;
  // Only 6 itself is changed, to FFAA5500h; 14, the same colour bits with intensity, keeps its
  // full green.
  if (colour == 6) green = 0x55;
  return 0xFF000000 | red << 16 | green << 8 | blue;
}

TEST(StandardPalette, IsIbmRgbiWithBrown) {
  for (int colour = 0; colour < 16; ++colour) {
    // The palette's entries are compared with FFh put into the top byte, as rgbi() gives it.
    EXPECT_EQ(0xFF000000 | kStandardPalette[static_cast<std::size_t>(colour)], rgbi(colour))
        << "colour " << colour;
  }
}

// A page of blanks in light grey on black, and its pixels.
class Page {
 public:
  // A cell is two bytes, the character and then its attribute, so 80 by 25 cells take 4000 bytes.
  Page(int columns = 80, int rows = 25)
      : columns_(columns), rows_(rows), cells_(2 * static_cast<std::size_t>(columns * rows)) {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = ' ';
      cells_[i + 1] = 0x07;
    }
  }
  // Row and column count from 1: cell (3, 10) of 80 columns starts at byte 2 * (2 * 80 + 9) = 338.
  // There is no range check, so the caller keeps to the page.
  void put(int row, int column, std::uint8_t glyph, std::uint8_t attribute) {
    const std::size_t at = 2 * static_cast<std::size_t>((row - 1) * columns_ + column - 1);
    cells_[at] = glyph;
    cells_[at + 1] = attribute;
  }
  TextPage page() const { return {columns_, rows_, cells_}; }
  // Later calls of dot() and pixels() read this picture; a put() after it shows only once render()
  // is called again.
  void render(BlinkPhase phase = {}, TextCursor cursor = {}) {
    pixels_ = renderTextPage(page(), phase, cursor);
  }
  // Dot (x, y) of the cell at (row, column), all counted from 0 within the
  // cell and from 1 for the cell.
  std::uint32_t dot(int row, int column, int x, int y) const {
    // The picture is one row of dots after another: dot (0, 0) of cell (3, 10) on 80 columns is at
    // x 81, y 32, so at index 32 * 720 + 81 = 23121. Before the first render() the vector is empty
    // and at() throws.
    const int px = (column - 1) * kCellWidth + x;
    const int py = (row - 1) * kCellHeight + y;
    return pixels_.at(static_cast<std::size_t>(py * columns_ * kCellWidth + px));
  }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

 private:
  int columns_;
  int rows_;
  std::vector<std::uint8_t> cells_;
  std::vector<std::uint32_t> pixels_;
};

// Bit 7 of a line's byte is its leftmost dot, so x runs from 0 to 7; the ninth dot is not in the
// table, and x = 8 would shift by a negative count.
bool glyphDot(std::uint8_t glyph, int x, int y) {
  return (kVgaGlyphs[glyph][static_cast<std::size_t>(y)] >> (7 - x) & 1) != 0;
}

// Every dot of one cell, the ninth column as `ninth` says.
void expectCell(const Page& page, int row, int column, std::uint8_t glyph, std::uint32_t fg,
                std::uint32_t bg, bool ninthRepeatsEighth) {
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(page.dot(row, column, x, y), glyphDot(glyph, x, y) ? fg : bg)
          << "dot " << x << "," << y;
    }
    // The ninth dot is either a copy of the eighth on the same scan line or background. An ASSERT
    // here ends only this helper, so the calling test goes on to its next check.
    const bool ninth = ninthRepeatsEighth && glyphDot(glyph, 7, y);
    ASSERT_EQ(page.dot(row, column, 8, y), ninth ? fg : bg) << "ninth dot of line " << y;
  }
}

struct ColourCase {
  std::uint8_t attribute;
  int foreground;
  int background;
};

// The low four bits give the foreground and bits 4 to 6 the background: 6Eh is 14 on 6, and F0h is
// 0 on 7, not on 15. Attributes with bit 7 set still show their glyph here because the default
// phase is the one with text shown.
TEST(TextRenderer, TheAttributeGivesForegroundAndBackground) {
  const ColourCase cases[] = {
      {0x07, 7, 0},  {0x1E, 14, 1}, {0x4F, 15, 4}, {0x6E, 14, 6}, {0x0A, 10, 0},
      {0x70, 0, 7},  {0x08, 8, 0},  {0xF0, 0, 7},  // bit 7 blinks, is no bright background
      {0x8B, 11, 0}, {0x3C, 12, 3}, {0x25, 5, 2},  {0x59, 9, 5},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int{c.attribute});
    Page page;
    page.put(3, 10, 'A', c.attribute);
    page.render();
    expectCell(page, 3, 10, 'A', rgbi(c.foreground), rgbi(c.background), false);
  }
}

struct NinthDotCase {
  std::uint8_t glyph;
  bool repeats;
};

// In these cases the glyphs from C0h to DFh repeat their eighth dot and those outside that range
// do not, though they too have dots in the eighth column.
TEST(TextRenderer, TheNinthDotContinuesOnlyTheLineAndBoxCharacters) {
  const NinthDotCase cases[] = {
      {0xC0, true},  {0xC4, true},  {0xC5, true},  {0xCD, true},  {0xDB, true},
      {0xDC, true},  {0xDF, true},  {0xB0, false}, {0xB2, false}, {0x08, false},
      {0x5F, false}, {0xE9, false}, {0xFB, false},
  };
  for (const NinthDotCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "glyph " << std::hex << int{c.glyph});
    int eighthDots = 0;
    for (int y = 0; y < kCellHeight; ++y) eighthDots += glyphDot(c.glyph, 7, y) ? 1 : 0;
    // A glyph with an empty eighth column would look the same under either rule, so each case must
    // have at least one dot there.
    ASSERT_GT(eighthDots, 0) << "a case that cannot tell";
    Page page;
    page.put(1, 1, c.glyph, 0x1F);
    page.render();
    expectCell(page, 1, 1, c.glyph, rgbi(15), rgbi(1), c.repeats);
  }
}

TEST(TextRenderer, ABlinkingCellShowsOnlyItsBackgroundInTheOffPhase) {
  Page page;
  page.put(2, 5, 0xDB, 0x9E);  // blinking yellow on blue
  page.put(2, 6, 0xDB, 0x1E);  // the same, steady
  page.render({.textShown = true});
  expectCell(page, 2, 5, 0xDB, rgbi(14), rgbi(1), true);
  page.render({.textShown = false});
  // The blank's glyph stands for an empty cell: each dot is expected in the background. The steady
  // neighbour, checked in the same picture, shows that blinking goes by the cell's own bit 7 and
  // not by the page.
  expectCell(page, 2, 5, ' ', rgbi(14), rgbi(1), true);
  expectCell(page, 2, 6, 0xDB, rgbi(14), rgbi(1), true);
}

struct CursorCase {
  CursorShape shape;
  int firstLine;
};

TEST(TextRenderer, TheCursorCoversItsScanLinesInTheForeground) {
  for (const CursorCase c :
       {CursorCase{CursorShape::normal, 14}, CursorCase{CursorShape::insert, 8}}) {
    SCOPED_TRACE(c.firstLine);
    for (const std::uint8_t attribute : {std::uint8_t{0x1E}, std::uint8_t{0x9E}}) {
      Page page;
      page.put(4, 7, 'A', attribute);
      // A blinking cell in its off phase keeps its cursor.
      page.render({.textShown = false, .cursorShown = true},
                  {.visible = true, .shape = c.shape, .row = 4, .column = 7});
      const bool glyphShown = attribute < 0x80;
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          // x < 8 is tested first because glyphDot() takes no ninth dot; for 'A' that dot is
          // background above the cursor.
          const bool onGlyph = glyphShown && x < 8 && glyphDot('A', x, y);
          const std::uint32_t expected = y >= c.firstLine || onGlyph ? rgbi(14) : rgbi(1);
          ASSERT_EQ(page.dot(4, 7, x, y), expected) << "dot " << x << "," << y;
        }
      }
      // The cells to the right and below must stay blank, so the cursor does not spill over its
      // own cell's edges.
      expectCell(page, 4, 8, ' ', rgbi(7), rgbi(0), false);
      expectCell(page, 5, 7, ' ', rgbi(7), rgbi(0), false);
    }
  }
}

// Two separate switches are tried: first the cursor's own flag with the default phase, then a
// visible cursor in a phase that hides it. Either alone must leave the glyph as it was.
TEST(TextRenderer, AHiddenOrOffPhaseCursorIsNotDrawn) {
  Page page;
  page.put(4, 7, 'A', 0x1E);
  const TextCursor hidden{.visible = false, .shape = CursorShape::insert, .row = 4, .column = 7};
  page.render({}, hidden);
  expectCell(page, 4, 7, 'A', rgbi(14), rgbi(1), false);
  TextCursor shown = hidden;
  shown.visible = true;
  page.render({.textShown = true, .cursorShown = false}, shown);
  expectCell(page, 4, 7, 'A', rgbi(14), rgbi(1), false);
}

// The positions lie just past each edge, and one far off. Column 81 of row 1 would, by plain index
// arithmetic, land on row 2, column 1, so a missing column check shows as light grey dots on the
// black page.
TEST(TextRenderer, ACursorOutsideThePageIsNotDrawn) {
  for (const auto& [row, column] :
       {std::pair{26, 1}, std::pair{1, 81}, std::pair{0, 1}, std::pair{1, 0}, std::pair{-3, 200}}) {
    Page page;
    page.render({}, {.visible = true, .shape = CursorShape::insert, .row = row, .column = column});
    for (const std::uint32_t pixel : page.pixels()) ASSERT_EQ(pixel, rgbi(0));
  }
}

struct ModeCase {
  int columns;
  int rows;
};

// Solid blocks in two opposite corners show that the first and last cells land where the mode's
// size puts them; the blanks left of and above the last one catch a picture shifted by a cell. 80
// by 50 cells make 720 by 800 dots.
TEST(TextRenderer, EveryModeIsItsCellsAtNineBySixteen) {
  for (const ModeCase m : {ModeCase{80, 25}, ModeCase{40, 25}, ModeCase{80, 43}, ModeCase{80, 50},
                           ModeCase{40, 43}, ModeCase{40, 50}}) {
    SCOPED_TRACE(testing::Message() << m.columns << "x" << m.rows);
    Page page(m.columns, m.rows);
    page.put(m.rows, m.columns, 0xDB, 0x0C);  // the bottom right cell, light red
    page.put(1, 1, 0xDB, 0x0A);               // the top left, light green
    page.render();
    ASSERT_EQ(page.pixels().size(), static_cast<std::size_t>(m.columns * 9 * m.rows * 16));
    EXPECT_EQ(page.page().pixelWidth(), m.columns * 9);
    EXPECT_EQ(page.page().pixelHeight(), m.rows * 16);
    expectCell(page, m.rows, m.columns, 0xDB, rgbi(12), rgbi(0), true);
    expectCell(page, 1, 1, 0xDB, rgbi(10), rgbi(0), true);
    expectCell(page, m.rows, m.columns - 1, ' ', rgbi(7), rgbi(0), false);
    expectCell(page, m.rows - 1, m.columns, ' ', rgbi(7), rgbi(0), false);
  }
}

TEST(TextRenderer, DrawsIntoATargetWithAWiderPitchAndLeavesTheRestAlone) {
  Page page(40, 25);
  // The first row runs through glyphs B1h to D8h, so it has both kinds of ninth dot.
  for (int column = 1; column <= 40; ++column)
    page.put(1, column, static_cast<std::uint8_t>(0xB0 + column), 0x4E);
  page.put(25, 40, 'Z', 0x2F);
  page.render();
  const int width = 40 * 9;
  // Each target line has 7 dots more than the picture's 360, so line y starts at 367 * y.
  const int pitch = width + 7;
  // The top byte is 12h where the renderer's colours have FFh, so no drawn dot can pass for an
  // untouched one.
  constexpr std::uint32_t kUntouched = 0x12345678;
  // Three more dots follow the last line, 367 * 400 + 3 = 146803 in all, to catch writing past the
  // end.
  std::vector<std::uint32_t> target(static_cast<std::size_t>(pitch * 400 + 3), kUntouched);
  renderTextPage(page.page(), {}, {}, {target, pitch});
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < pitch; ++x) {
      const std::uint32_t got = target[static_cast<std::size_t>(y * pitch + x)];
      if (x < width) {
        // The page drawn without a gap is the model: the pitch may move the lines apart but must
        // not change a dot of them.
        ASSERT_EQ(got, page.pixels()[static_cast<std::size_t>(y * width + x)]) << x << "," << y;
      } else {
        ASSERT_EQ(got, kUntouched) << x << "," << y;
      }
    }
  }
  for (std::size_t i = static_cast<std::size_t>(pitch * 400); i < target.size(); ++i)
    EXPECT_EQ(target[i], kUntouched);
}

}  // namespace
}  // namespace vornellumbrik::platform
