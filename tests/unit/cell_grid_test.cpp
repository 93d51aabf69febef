// The PC's text cell memory: runs stop at the right edge and never wrap, bands
// scroll and fill within themselves, and the count of blinking cells follows
// every change.
#include "platform/pc/cell_grid.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vornellumbrik::platform {
namespace {

// The span owns nothing and must not outlive the text. In `lettered` the text is a temporary
// string, which lives until the full writeRun expression ends.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Takes the glyphs only and keeps trailing blanks, so an expected row has to be spelled out to the
// grid's full width; colours need a separate check through at().
std::string rowText(const CellGrid& grid, int row) {
  std::string text;
  for (const Cell& c : grid.row(row)) text += static_cast<char>(c.glyph);
  return text;
}

// A grid of `rows` rows of `columns` cells, row r all the letter 'A' + r - 1.
CellGrid lettered(int columns, int rows, std::uint8_t attribute = 0x07) {
  CellGrid grid(columns, rows);
  for (int r = 1; r <= rows; ++r) {
    grid.writeRun(r, 1, bytes(std::string(static_cast<std::size_t>(columns), char('A' + r - 1))),
                  attribute);
  }
  return grid;
}

TEST(CellGrid, StartsBlankInLightGrey) {
  const CellGrid grid(40, 25);
  EXPECT_EQ(grid.columns(), 40);
  EXPECT_EQ(grid.rows(), 25);
  EXPECT_EQ(grid.at(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(grid.at(25, 40), (Cell{' ', 0x07}));
  EXPECT_EQ(grid.blinkingCells(), 0);
}

TEST(CellGrid, ARunStopsAtTheRightEdgeAndNeverWraps) {
  struct Case {
    const char* what;
    int row;
    int column;
    int written;
    const char* row2;
  };
  // A run that starts in column c of this 10-column grid has room for 10 - c + 1 cells: at column
  // 8 that is 3, so "abcde" stores "abc" and writeRun returns 3. A start outside the grid stores
  // nothing and returns 0.
  const Case cases[] = {
      {"inside the row", 2, 3, 5, "  abcde   "},
      {"up to the edge", 2, 6, 5, "     abcde"},
      {"past the edge", 2, 8, 3, "       abc"},
      {"from the last column", 2, 10, 1, "         a"},
      {"beyond the last column", 2, 11, 0, "          "},
      {"above the grid", 0, 1, 0, "          "},
      {"below the grid", 4, 1, 0, "          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellGrid grid(10, 3);
    EXPECT_EQ(grid.writeRun(c.row, c.column, bytes("abcde"), 0x1E), c.written);
    EXPECT_EQ(rowText(grid, 2), c.row2);
    EXPECT_EQ(rowText(grid, 3), "          ") << "nothing wraps onto the next row";
    EXPECT_EQ(rowText(grid, 1), "          ");
  }
  CellGrid grid(10, 3);
  // The run covers columns 9 and 10. Column 8 must keep its start colour as well as its blank,
  // which rowText would not show.
  grid.writeRun(2, 9, bytes("xy"), 0x1E);
  EXPECT_EQ(grid.at(2, 9), (Cell{'x', 0x1E}));
  EXPECT_EQ(grid.at(2, 8), (Cell{' ', 0x07}));
}

TEST(CellGrid, ScrollingMovesTheBandUpAndBlanksItsLastRow) {
  CellGrid grid = lettered(4, 5, 0x1E);
  // Rows 2 to 4 hold B, C and D: C and D move up one row, B is lost, and row 4 turns blank in
  // 0x17.
  grid.scrollUp(2, 4, 0x17);
  EXPECT_EQ(rowText(grid, 1), "AAAA");
  EXPECT_EQ(rowText(grid, 2), "CCCC");
  EXPECT_EQ(rowText(grid, 3), "DDDD");
  EXPECT_EQ(rowText(grid, 4), "    ");
  EXPECT_EQ(grid.at(4, 1).attribute, 0x17);
  EXPECT_EQ(grid.at(3, 4).attribute, 0x1E) << "moved cells keep their colours";
  EXPECT_EQ(rowText(grid, 5), "EEEE");

  CellGrid one = lettered(4, 3);
  one.scrollUp(2, 2, 0x40);  // a band of one row is only blanked
  EXPECT_EQ(rowText(one, 1), "AAAA");
  EXPECT_EQ(rowText(one, 2), "    ");
  EXPECT_EQ(one.at(2, 1).attribute, 0x40);
  EXPECT_EQ(rowText(one, 3), "CCCC");
}

TEST(CellGrid, FillingBlanksTheBandOnly) {
  CellGrid grid = lettered(3, 4);
  grid.fill(2, 3, 0x4F);
  EXPECT_EQ(rowText(grid, 1), "AAA");
  EXPECT_EQ(rowText(grid, 2), "   ");
  EXPECT_EQ(rowText(grid, 3), "   ");
  EXPECT_EQ(grid.at(3, 3), (Cell{' ', 0x4F}));
  EXPECT_EQ(rowText(grid, 4), "DDD");
}

TEST(CellGrid, BandsKeepToTheGrid) {
  CellGrid grid = lettered(3, 3);
  // The band's end is cut to the last row, so this blanks row 3 and leaves row 2 alone.
  grid.fill(3, 9, 0x20);
  EXPECT_EQ(rowText(grid, 2), "BBB");
  EXPECT_EQ(grid.at(3, 1), (Cell{' ', 0x20}));
  // Cut to rows 1 and 2: the B row moves up over the A row, and row 2 is blanked in 0x30.
  grid.scrollUp(0, 2, 0x30);
  EXPECT_EQ(rowText(grid, 1), "BBB");
  EXPECT_EQ(grid.at(2, 1), (Cell{' ', 0x30}));
  grid.fill(4, 5, 0x40);  // wholly outside: nothing
  EXPECT_EQ(rowText(grid, 1), "BBB");
}

TEST(CellGrid, TheBlinkingCellsAreCountedThroughEveryChange) {
  CellGrid grid(5, 4);
  struct Step {
    const char* what;
    void (*apply)(CellGrid&);
    int blinking;
  };
  // The steps share one grid, so each count builds on the one before; attributes from 0x80 up
  // blink. Scrolling row 1 out drops its 3 cells, 5 - 3 = 2. The next scroll brings in a blinking
  // row of 5, giving 7. Filling rows 1 to 3 removes the 2 older cells and leaves 5, and 5 x 4
  // blinking cells make 20.
  const Step steps[] = {
      {"a blinking run", [](CellGrid& g) { g.writeRun(1, 1, bytes("abc"), 0x8E); }, 3},
      {"one of them overwritten", [](CellGrid& g) { g.writeRun(1, 2, bytes("x"), 0x0E); }, 2},
      {"the same cell blinking again", [](CellGrid& g) { g.writeRun(1, 2, bytes("y"), 0x9E); }, 3},
      {"a blinking run on row 3", [](CellGrid& g) { g.writeRun(3, 4, bytes("zz"), 0xC7); }, 5},
      {"row 1 scrolled out of the band", [](CellGrid& g) { g.scrollUp(1, 4, 0x07); }, 2},
      {"a blinking last row scrolled in", [](CellGrid& g) { g.scrollUp(1, 4, 0x87); }, 7},
      {"the rows filled plain", [](CellGrid& g) { g.fill(1, 3, 0x17); }, 5},
      {"everything filled blinking", [](CellGrid& g) { g.fill(1, 4, 0xF0); }, 20},
      {"a mode switch", [](CellGrid& g) { g.reset(4, 2); }, 0},
  };
  for (const Step& s : steps) {
    s.apply(grid);
    EXPECT_EQ(grid.blinkingCells(), s.blinking) << "after " << s.what;
  }
}

TEST(CellGrid, AModeSwitchBlanksEveryCellInTheNewSize) {
  // Both sizes hold 2000 cells, so an unchanged cell count must not let old letters or the colour
  // 0x1F through.
  CellGrid grid = lettered(80, 25, 0x1F);
  grid.reset(40, 50);
  EXPECT_EQ(grid.columns(), 40);
  EXPECT_EQ(grid.rows(), 50);
  for (int r = 1; r <= 50; ++r) EXPECT_EQ(rowText(grid, r), std::string(40, ' ')) << r;
  EXPECT_EQ(grid.at(50, 40), (Cell{' ', 0x07}));
}

}  // namespace
}  // namespace vornellumbrik::platform
