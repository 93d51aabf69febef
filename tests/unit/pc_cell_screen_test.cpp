// The cell screen every display paints: one set of range contracts (runs cut
// at the right edge, the cursor taken onto the screen), what each operation
// tells the painter at once, the damage it leaves for the next flush, and the
// drawn blink's turns reaching the painter.
#include "platform/pc/cell_screen.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace vornellumbrik::platform {
namespace {

using Kind = CellChange::Kind;

// The span views the caller's characters without copying them, so the text must outlive its use.
// Its length comes from the view, so a literal's terminating zero is not written as a cell.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Builds what a display reports at the start. The cursor is not checked here, so tests can pass
// places off the screen or 0, 0. Values are narrowed to eight bits and must stay within 0 to 255;
// the other fields keep their defaults.
ScreenInfo found(int columns, int rows, int cursorRow = 1, int cursorColumn = 1) {
  ScreenInfo info;
  info.columns = static_cast<std::uint8_t>(columns);
  info.rows = static_cast<std::uint8_t>(rows);
  info.cursorRow = static_cast<std::uint8_t>(cursorRow);
  info.cursorColumn = static_cast<std::uint8_t>(cursorColumn);
  return info;
}

// A painter that writes down what it is told; each paint takes the damage.
class RecordingScreen final : public CellScreen {
 public:
  // Ten columns by four rows is small enough for the tests to spell out whole rows and spans by
  // hand.
  explicit RecordingScreen(ScreenInfo info = found(10, 4), Blink blink = Blink::byDisplay)
      : CellScreen(info, blink) {}

  // The damage as a flush would hand it over.
  CellDamage taken() {
    // The flush calls paint(), which moves the damage into lastDamage. Tests that call this twice
    // and expect nothing the second time rely on a flush painting even when no damage is left;
    // otherwise lastDamage would still hold the earlier one. Each call therefore also adds to
    // paints.
    flush();
    return lastDamage;
  }
  using CellScreen::blankNow;
  using CellScreen::redraw;
  using CellScreen::showBlinkingText;

  std::vector<CellChange> changes;
  // Replaced at each paint, not added to, so it shows what the latest flush handed over.
  CellDamage lastDamage;
  int paints = 0;
  int bells = 0;
  int palettes = 0;
  // Row and column of each cell the drawn blink reported, in the order it reported them.
  std::vector<std::pair<int, int>> turned;

 private:
  void cellsChanged(const CellChange& change) override { changes.push_back(change); }
  void paint() override {
    ++paints;
    // Taking the damage also clears it in the screen, so the next flush starts from nothing.
    lastDamage = takeDamage();
  }
  void soundBell() override { ++bells; }
  void loadPalette() override { ++palettes; }
  void blinkTurned(int row, int column) override {
    turned.emplace_back(row, column);
    // The base class leaves the turned cell as damage. Without this call the turn would be
    // recorded here but the flush after it would have no cells to paint.
    CellScreen::blinkTurned(row, column);
  }
};

// Collects the glyphs of one row, counted from 1. Colours are left out, so a test that cares about
// them must look at the cells or at the reported change.
std::string rowText(const CellScreen& screen, int row) {
  std::string text;
  for (const Cell& c : screen.cells().row(row)) text += static_cast<char>(c.glyph);
  return text;
}

// The changed columns of every row, as "row:first-last" for each row that has any.
std::string spans(const CellDamage& damage, int rows) {
  // Damage keeps one span a row, so a row appears at most once: "2:3-5" is row 2, columns 3 to 5.
  // Rows without damage are skipped, and no damage at all gives an empty string.
  std::string text;
  for (int r = 1; r <= rows; ++r) {
    const CellRect span = damage.row(r);
    if (span.empty()) continue;
    if (!text.empty()) text += ' ';
    text += std::to_string(r) + ":" + std::to_string(span.left) + "-" + std::to_string(span.right);
  }
  return text;
}

TEST(CellScreen, StartsAsTheDisplayWasFoundWithEverythingToPaint) {
  struct Case {
    const char* what;
    ScreenInfo info;
    int row, column;  // the cursor as the screen has it
  };
  const Case cases[] = {
      {"the cursor where the display has it", found(40, 25, 7, 9), 7, 9},
      {"a cursor below and right of the screen", found(80, 25, 30, 90), 25, 80},
      {"a cursor reported as 0, 0", found(80, 25, 0, 0), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingScreen screen(c.info);
    const ScreenInfo info = screen.screenInfo();
    EXPECT_EQ(info.columns, c.info.columns);
    EXPECT_EQ(info.rows, c.info.rows);
    EXPECT_EQ(info.cursorRow, c.row);
    EXPECT_EQ(info.cursorColumn, c.column);
    EXPECT_EQ(screen.cursorSetting(), CursorSetting::atStart) << "the display's own shape";
    // The order of these two calls matters: the first takes the damage of the whole screen, the
    // second shows that nothing remains.
    EXPECT_EQ(screen.taken().bounds(), (CellRect{1, c.info.rows, 1, c.info.columns}))
        << "nothing is painted yet";
    EXPECT_TRUE(screen.taken().empty());
    EXPECT_TRUE(screen.changes.empty()) << "starting changes no cell";
  }
}

// Every operation that changes cells tells the painter what it did as it
// does it, and leaves the same cells as damage for the next flush.
TEST(CellScreen, EachChangeIsToldAtOnceAndLeftAsDamage) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the screen they act
    // on is passed in.
    void (*apply)(CellScreen&);
    std::vector<CellChange> told;
    const char* damage;  // on a screen of 10 by 4
    const char* row2;
  };
  // Rectangles read first row, last row, first column, last column. Five characters written from
  // column 8 of 10 keep three, in columns 8 to 10, and the change reported is the cut run, not the
  // one asked for.
  const Case cases[] = {
      {"a run inside a row",
       [](CellScreen& s) { s.writeCells(2, 3, bytes("abc"), 0x1E); },
       {{Kind::written, {2, 2, 3, 5}, 0x1E}},
       "2:3-5",
       "  abc     "},
      {"a run cut at the right edge",
       [](CellScreen& s) { s.writeCells(2, 8, bytes("abcde"), 0x1E); },
       {{Kind::written, {2, 2, 8, 10}, 0x1E}},
       "2:8-10",
       "       abc"},
      {"a run from the last column",
       [](CellScreen& s) { s.writeCells(2, 10, bytes("xy"), 0x07); },
       {{Kind::written, {2, 2, 10, 10}, 0x07}},
       "2:10-10",
       "         x"},
      {"an empty run changes nothing",
       [](CellScreen& s) { s.writeCells(2, 4, {}, 0x07); },
       {},
       "",
       "          "},
      {"two runs on one row merge into one span",
       [](CellScreen& s) {
         // The right run goes first, so the second must move the span's left edge back: 7-7 and
         // 2-2 become 2-7, taking in columns 3 to 6 though nothing was written there.
         s.writeCells(2, 7, bytes("q"), 0x07);
         s.writeCells(2, 2, bytes("p"), 0x07);
       },
       {{Kind::written, {2, 2, 7, 7}, 0x07}, {Kind::written, {2, 2, 2, 2}, 0x07}},
       "2:2-7",
       " p    q   "},
      {"a scroll changes its whole rows",
       [](CellScreen& s) {
         // The text starts on the lower row of the band, so the scroll carries it from row 3 to
         // row 2. Its own damage, 3:1-2, is absorbed in the whole rows the scroll marks.
         s.writeCells(3, 1, bytes("up"), 0x07);
         s.scrollRowsUp(2, 3, 0x40);
       },
       {{Kind::written, {3, 3, 1, 2}, 0x07}, {Kind::scrolled, {2, 3, 1, 10}, 0x40}},
       "2:1-10 3:1-10",
       "up        "},
      {"a fill changes its whole rows",
       [](CellScreen& s) { s.fillRows(1, 2, 0x17); },
       {{Kind::filled, {1, 2, 1, 10}, 0x17}},
       "1:1-10 2:1-10",
       "          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingScreen screen;
    // A new screen has all its cells as damage, which would cover up what the operation leaves.
    // This is also the one paint counted below.
    screen.taken();  // the start's damage
    c.apply(screen);
    EXPECT_EQ(screen.changes, c.told);
    EXPECT_EQ(screen.paints, 1) << "nothing is painted before the flush";
    EXPECT_EQ(spans(screen.taken(), 4), c.damage);
    EXPECT_EQ(rowText(screen, 2), c.row2);
    EXPECT_EQ(screen.taken().empty(), true) << "a painter takes the damage once";
  }
}

TEST(CellScreen, TheCursorIsTakenOntoTheScreenAndKeepsItsShapeWhileHidden) {
  struct Case {
    int row, column;
    int atRow, atColumn;
  };
  // Row and column are limited separately: 99, 2 becomes 4, 2 with the column untouched, and 0
  // becomes 1 because places count from 1.
  const Case places[] = {{3, 7, 3, 7}, {0, 0, 1, 1}, {4, 10, 4, 10}, {5, 11, 4, 10}, {99, 2, 4, 2}};
  RecordingScreen screen;
  for (const Case& c : places) {
    screen.moveCursor(static_cast<std::uint8_t>(c.row), static_cast<std::uint8_t>(c.column));
    EXPECT_EQ(screen.cursorRow(), c.atRow) << c.row << "," << c.column;
    EXPECT_EQ(screen.cursorColumn(), c.atColumn) << c.row << "," << c.column;
    EXPECT_EQ(screen.screenInfo().cursorRow, c.atRow) << "screenInfo reports where it is now";
  }

  struct Shape {
    CursorSetting asked;
    CursorSetting setting;
    CursorSetting shape;  // what shows while it is shown
  };
  // The order matters, as one screen goes through all the rows. Hiding changes the setting but
  // leaves the shape of the row before: insert after the first hiding, normal after the second.
  const Shape shapes[] = {
      {CursorSetting::insert, CursorSetting::insert, CursorSetting::insert},
      {CursorSetting::hidden, CursorSetting::hidden, CursorSetting::insert},
      {CursorSetting::normal, CursorSetting::normal, CursorSetting::normal},
      {CursorSetting::hidden, CursorSetting::hidden, CursorSetting::normal},
      {CursorSetting::atStart, CursorSetting::atStart, CursorSetting::atStart},
  };
  for (const Shape& s : shapes) {
    screen.setCursorShape(s.asked);
    EXPECT_EQ(screen.cursorSetting(), s.setting) << static_cast<int>(s.asked);
    EXPECT_EQ(screen.cursorShape(), s.shape) << static_cast<int>(s.asked);
    EXPECT_EQ(screen.cursorHidden(), s.asked == CursorSetting::hidden);
  }
  EXPECT_TRUE(screen.changes.empty()) << "the cursor changes no cell";
  // Moving or reshaping the cursor does not flush by itself.
  EXPECT_EQ(screen.paints, 0);
}

TEST(CellScreen, AModeSwitchBlanksEveryCellInTheNewSizeAndHomesTheCursor) {
  ScreenInfo info = found(80, 28, 20, 30);
  // Both flags start false so that the switch can be seen to set textMode while leaving switchable
  // alone.
  info.textMode = false;
  info.switchable = false;
  RecordingScreen screen(info);
  // Row 20 also exists in the new mode, so text left behind would show there. Attribute 0x9E has
  // the blink bit, 0x80, set, which lets the later count of blinking cells prove that they were
  // cleared too.
  screen.writeCells(20, 1, bytes("text"), 0x9E);
  screen.setCursorShape(CursorSetting::hidden);
  // Clears the damage and then the changes made by the setup, so that what is checked below comes
  // from the mode switch alone.
  screen.taken();
  screen.changes.clear();

  screen.setTextMode(40, 50, true);
  const ScreenInfo now = screen.screenInfo();
  EXPECT_TRUE(now.textMode);
  EXPECT_TRUE(now.monochrome);
  EXPECT_FALSE(now.switchable) << "the display's own fact, kept";
  EXPECT_EQ(now.columns, 40);
  EXPECT_EQ(now.rows, 50);
  EXPECT_EQ(now.cursorRow, 1);
  EXPECT_EQ(now.cursorColumn, 1);
  EXPECT_EQ(screen.cursorSetting(), CursorSetting::hidden) << "a mode keeps the cursor's setting";
  EXPECT_EQ(screen.changes, (std::vector<CellChange>{{Kind::modeSet, {1, 50, 1, 40}, 0x07}}));
  EXPECT_EQ(rowText(screen, 20), std::string(40, ' '));
  // The last cell of the new size lies below the old 28 rows, so this also shows that the grid
  // grew.
  EXPECT_EQ(screen.cells().at(50, 40), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.cells().blinkingCells(), 0);
  const CellDamage damage = screen.taken();
  EXPECT_EQ(damage.bounds(), (CellRect{1, 50, 1, 40}));
  // The damage must take the new size as well: row 50 did not exist before the switch.
  EXPECT_EQ(damage.row(50), (CellRect{50, 50, 1, 40}));
}

TEST(CellScreen, RedrawnCellsAreDamageWithoutAChange) {
  RecordingScreen screen;
  screen.taken();
  screen.redraw({3, 3, 4, 4});
  // Cut to rows 1 to 4 and columns 9 to 10. On row 3 it joins the single cell at column 4, so that
  // row's span becomes 4-10.
  screen.redraw({1, 9, 9, 20});  // cut to the screen
  EXPECT_TRUE(screen.changes.empty());
  const CellDamage damage = screen.taken();
  EXPECT_EQ(spans(damage, 4), "1:9-10 2:9-10 3:4-10 4:9-10");
  EXPECT_EQ(damage.bounds(), (CellRect{1, 4, 4, 10}));
}

TEST(CellScreen, TheBeepThePaletteAndTheWaitsReachThePainter) {
  RecordingScreen screen;
  screen.beep();
  screen.beep();
  screen.loadStandardPalette();
  EXPECT_EQ(screen.bells, 2);
  EXPECT_EQ(screen.palettes, 1);
  // The bell and the palette reach the painter directly, without waiting for a flush.
  EXPECT_EQ(screen.paints, 0);
  screen.beforeWait();
  EXPECT_EQ(screen.paints, 1) << "what is gathered is painted before every wait";
  EXPECT_FALSE(screen.deadline()) << "a display that blinks by itself needs no timer";
}

// The drawn blink, for a display that cannot blink: a timer only while a cell
// blinks; at each deadline every blinking cell is told to the painter, left as
// damage unless it paints it at once, and flushed.
TEST(CellScreen, TheDrawnBlinkTurnsTheBlinkingCellsAndFlushes) {
  RecordingScreen screen(found(10, 4), CellScreen::Blink::drawn);
  // Bit 0x80 of the attribute makes a cell blink: 0x8E and 0xCF have it, 0x0E does not. That gives
  // three blinking cells, one of them in the last corner, and one steady cell between them.
  screen.writeCells(2, 3, bytes("ab"), 0x8E);
  screen.writeCells(3, 1, bytes("c"), 0x0E);
  screen.writeCells(4, 10, bytes("d"), 0xCF);
  screen.taken();
  ASSERT_TRUE(screen.deadline());
  EXPECT_FALSE(screen.blankNow(screen.cells().at(2, 3))) << "blinking cells are shown first";

  // Called directly instead of sleeping until the deadline, so the turn happens at once and the
  // test does not depend on the clock.
  screen.onDeadline();
  const std::vector<std::pair<int, int>> blinking{{2, 3}, {2, 4}, {4, 10}};
  EXPECT_EQ(screen.turned, blinking);
  EXPECT_EQ(screen.paints, 2) << "the turn is flushed";
  // Reads lastDamage rather than taken(), which would flush again and replace the damage of the
  // turn.
  EXPECT_EQ(spans(screen.lastDamage, 4), "2:3-4 4:10-10");
  EXPECT_TRUE(screen.blankNow(screen.cells().at(2, 4)));
  EXPECT_FALSE(screen.blankNow(screen.cells().at(3, 1))) << "a steady cell is never blank";

  // Forgets the first turn, so that the next comparison sees just the cells shown again.
  screen.turned.clear();
  EXPECT_TRUE(screen.showBlinkingText()) << "the hand-back shows them again";
  EXPECT_EQ(screen.turned, blinking);
  EXPECT_FALSE(screen.blankNow(screen.cells().at(2, 4)));
  EXPECT_FALSE(screen.showBlinkingText()) << "shown already";

  // Once no cell blinks, no timer; a new blinking cell starts shown.
  screen.onDeadline();
  screen.fillRows(1, 4, 0x07);
  EXPECT_FALSE(screen.deadline());
  screen.writeCells(1, 1, bytes("e"), 0x8A);
  EXPECT_FALSE(screen.blankNow(screen.cells().at(1, 1)));
  EXPECT_TRUE(screen.deadline());
}

TEST(CellDamage, KeepsEachRowsSpanAndTheirBounds) {
  struct Case {
    const char* what;
    std::vector<CellRect> added;
    const char* spans;
    CellRect bounds;
  };
  // Bounds are the smallest rectangle around all the spans and may take in untouched rows: a band
  // on rows 2 to 3 and a run on row 5 give rows 2 to 5, though row 4 has no span. A rectangle is
  // empty when its last row or column comes before its first, as in 3 to 2 or 5 to 4.
  const Case cases[] = {
      {"nothing", {}, "", CellRect{}},
      {"one cell", {{3, 3, 5, 5}}, "3:5-5", {3, 3, 5, 5}},
      {"two runs apart on one row", {{2, 2, 8, 9}, {2, 2, 1, 2}}, "2:1-9", {2, 2, 1, 9}},
      {"a run inside another", {{2, 2, 1, 9}, {2, 2, 4, 5}}, "2:1-9", {2, 2, 1, 9}},
      {"runs on rows apart", {{4, 4, 6, 7}, {1, 1, 2, 3}}, "1:2-3 4:6-7", {1, 4, 2, 7}},
      {"a band and a run", {{2, 3, 1, 10}, {5, 5, 9, 9}}, "2:1-10 3:1-10 5:9-9", {2, 5, 1, 10}},
      {"an empty rectangle adds nothing", {{3, 2, 1, 10}, {1, 1, 5, 4}}, "", CellRect{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellDamage damage(5);
    for (const CellRect& cells : c.added) damage.add(cells);
    EXPECT_EQ(spans(damage, 5), c.spans);
    EXPECT_EQ(damage.empty(), std::string(c.spans).empty());
    // Empty bounds are compared by being empty, not by their fields, since different numbers can
    // describe an empty rectangle.
    EXPECT_EQ(damage.bounds().empty(), c.bounds.empty());
    if (!c.bounds.empty()) {
      EXPECT_EQ(damage.bounds(), c.bounds);
    }
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
