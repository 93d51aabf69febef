// The console's screen: adoption at start-up, the control bytes, wrapping and
// scrolling in the text window, the key line, colours, the cursor, the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_support.h"

namespace vornellumbrik::test {
namespace {

using platform::CursorSetting;
using platform::ScreenInfo;

// Runs the console over an in-memory screen and checks the cells, the cursor and the counts of
// mode switches, palette loads, beeps and cell writes. ConsoleRig has already started the console
// when its constructor returns, so rows preset afterwards stand for text already on the display.
// rig.cursor() is the console's own position, while screen().cursorRow() and cursorColumn() are
// the display's cursor, which writes do not move. Rows and columns count from 1, and column 81 on
// an 80-column display means a full line whose wrap is still pending.
ScreenInfo display(int columns, int rows, int cursorRow = 1, int cursorColumn = 1,
                   bool switchable = true, bool textMode = true) {
  ScreenInfo info;
  info.columns = static_cast<std::uint8_t>(columns);
  info.rows = static_cast<std::uint8_t>(rows);
  info.cursorRow = static_cast<std::uint8_t>(cursorRow);
  info.cursorColumn = static_cast<std::uint8_t>(cursorColumn);
  info.switchable = switchable;
  info.textMode = textMode;
  return info;
}

// `found` is the display before start-up; columns, rows and cursor are what the console must hold
// after it. `switched` says whether the first write has to change the mode.
struct StartCase {
  const char* name;
  ScreenInfo found;
  int columns;
  int rows;
  const char* cursor;
  bool switched;
};

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, AdoptsTheDisplayAndSwitchesOnlyAtFirstUse) {
  const StartCase& c = GetParam();
  ConsoleRig rig(c.found);
  // No case starts on row 3, so the 'x' written below cannot touch this text. It disappears only
  // if the first write switches the mode and so clears the display.
  rig.screen().preset(3, 1, "kept");
  EXPECT_EQ(rig.console().columns(), c.columns);
  EXPECT_EQ(rig.console().rows(), c.rows);
  // The last row is kept out of the text window for the key line, so 25 rows give a window of rows
  // 1 to 24.
  EXPECT_EQ(rig.console().windowBottom(), c.rows - 1);
  EXPECT_EQ(rig.cursor(), c.cursor);
  EXPECT_EQ(rig.screen().modeSwitches(), 0) << "nothing visible changes at start";
  EXPECT_EQ(rig.screen().paletteLoads(), 0);

  rig.console().putChar('x');
  EXPECT_EQ(rig.screen().modeSwitches(), c.switched ? 1 : 0);
  EXPECT_EQ(rig.screen().paletteLoads(), 1);
  EXPECT_EQ(rig.screen().cursorSetting(), CursorSetting::hidden);
  EXPECT_EQ(rig.row(3).substr(0, 4), c.switched ? "" : "kept");
}

// An adopted display keeps the cursor it was found with, while a switched one becomes 80x25 and
// starts at 1,1. The row count alone does not decide it: 24 rows are adopted when the display is
// not switchable and replaced when it is, and 9 rows are replaced even when it is not.
INSTANTIATE_TEST_SUITE_P(
    Displays, StartUp,
    ::testing::Values(
        StartCase{"Colour80x25", display(80, 25, 5, 10), 80, 25, "5,10", false},
        StartCase{"Colour40x25", display(40, 25, 2, 3), 40, 25, "2,3", false},
        StartCase{"Ega43", display(80, 43, 30, 1), 80, 43, "30,1", false},
        StartCase{"Vga50", display(80, 50, 49, 80), 80, 50, "49,80", false},
        StartCase{"Rows28AreSwitchedTo25", display(80, 28, 27, 5), 80, 25, "1,1", true},
        StartCase{"GraphicsMode", display(80, 25, 5, 5, true, false), 80, 25, "1,1", true},
        StartCase{"WideIsTakenAs80", display(132, 25, 5, 5), 80, 25, "1,1", true},
        StartCase{"TerminalOf24RowsLendsThemAll", display(80, 24, 7, 7, false), 80, 24, "7,7",
                  false},
        StartCase{"SwitchableDisplayOf24Rows", display(80, 24, 7, 7, true), 80, 25, "1,1", true},
        StartCase{"TerminalOf9RowsIsNotAdopted", display(80, 9, 3, 3, false), 80, 25, "1,1", true}),
    [](const auto& param) { return std::string(param.param.name); });

// Row 25 belongs to the key line, so the console starts on row 24 with column 4 kept and owes one
// scroll. The first write pays it: "row24" moves to row 23, the 'x' lands in column 4 of the
// emptied row 24, and row 25 stays as found.
TEST(StartUpOnKeyLine, CursorOnTheLastRowStartsOneUpAndScrollsAtFirstUse) {
  ConsoleRig rig(display(80, 25, 25, 4));
  rig.screen().preset(24, 1, "row24");
  rig.screen().preset(25, 1, "row25");
  EXPECT_EQ(rig.cursor(), "24,4");
  rig.console().putChar('x');
  EXPECT_EQ(rig.row(23), "row24");
  EXPECT_EQ(rig.row(24), "   x");
  EXPECT_EQ(rig.row(25), "row25");
}

// row and column place the cursor before the byte is written, and `cursor` is where it must be
// afterwards.
struct ControlCase {
  const char* name;
  std::uint8_t byte;
  int row;
  int column;
  const char* cursor;
  int beeps;
};

class ControlBytes : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlBytes, MoveTheCursorOrWriteAGlyph) {
  const ControlCase& c = GetParam();
  ConsoleRig rig;
  rig.screen().preset(c.row, 1, std::string(80, '.'));
  rig.placeCursor(c.row, c.column);
  rig.console().putChar(c.byte);
  EXPECT_EQ(rig.cursor(), c.cursor);
  EXPECT_EQ(rig.screen().beeps(), c.beeps);
}

// Tab stops are columns 1, 9, 17 and so on, so column 12 goes to 17. From column 80 a tab has one
// cell to fill and leaves the wrap pending at 81; from 81 it wraps first and then tabs to 9 on the
// next row. Cursor right from column 80 goes straight to the next row instead of pausing at 81.
// The four cursor movements stop at the window's edges and do not scroll, and row 25, below the
// window, is left alone by cursor up.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlBytes,
    ::testing::Values(ControlCase{"BellOnlyBeeps", 0x07, 5, 10, "5,10", 1},
                      ControlCase{"TabFromColumn1", 0x09, 5, 1, "5,9", 0},
                      ControlCase{"TabFromColumn12", 0x09, 5, 12, "5,17", 0},
                      ControlCase{"TabFromColumn9GoesAFullStop", 0x09, 5, 9, "5,17", 0},
                      ControlCase{"TabFromColumn80FillsTheLine", 0x09, 5, 80, "5,81", 0},
                      ControlCase{"TabOnAFullLineWraps", 0x09, 5, 81, "6,9", 0},
                      ControlCase{"LineFeed", 0x0A, 5, 10, "6,1", 0},
                      ControlCase{"CarriageReturn", 0x0D, 5, 10, "6,1", 0},
                      ControlCase{"Home", 0x0B, 5, 10, "1,1", 0},
                      ControlCase{"ClearScreen", 0x0C, 5, 10, "1,1", 0},
                      ControlCase{"Right", 0x1C, 5, 10, "5,11", 0},
                      ControlCase{"RightFromTheEdgeGoesDown", 0x1C, 5, 80, "6,1", 0},
                      ControlCase{"RightStaysOnTheBottomRow", 0x1C, 24, 80, "24,80", 0},
                      ControlCase{"Left", 0x1D, 5, 10, "5,9", 0},
                      ControlCase{"LeftFromColumn1GoesUp", 0x1D, 5, 1, "4,80", 0},
                      ControlCase{"LeftStaysOnTheTopRow", 0x1D, 1, 1, "1,1", 0},
                      ControlCase{"LeftFromAFullLine", 0x1D, 5, 81, "5,80", 0},
                      ControlCase{"Up", 0x1E, 5, 10, "4,10", 0},
                      ControlCase{"UpStaysOnTheTopRow", 0x1E, 1, 10, "1,10", 0},
                      ControlCase{"UpOutsideTheWindow", 0x1E, 25, 10, "25,10", 0},
                      ControlCase{"Down", 0x1F, 5, 10, "6,10", 0},
                      ControlCase{"DownStaysOnTheBottomRow", 0x1F, 24, 10, "24,10", 0},
                      ControlCase{"GlyphA", 0x01, 5, 10, "5,11", 0},
                      ControlCase{"BackspaceIsAGlyph", 0x08, 5, 10, "5,11", 0},
                      ControlCase{"Escape", 0x1B, 5, 10, "5,11", 0},
                      ControlCase{"Null", 0x00, 5, 10, "5,11", 0}),
    [](const auto& param) { return std::string(param.param.name); });

// The attribute is foreground plus 16 times background, here 14 + 16 = 0x1E. All five bytes must
// take a cell, which the final column 6 confirms.
TEST(ControlGlyphs, ShowAsTheirGlyphsInTheCurrentAttribute) {
  ConsoleRig rig;
  rig.console().setColor(14, 1);
  for (int b : {0x01, 0x08, 0x1A, 0x7F, 0xFF}) rig.console().putChar(static_cast<std::uint8_t>(b));
  EXPECT_EQ(rig.screen().cell(1, 1), (platform::Cell{0x01, 0x1E}));
  EXPECT_EQ(rig.screen().cell(1, 2), (platform::Cell{0x08, 0x1E}));
  EXPECT_EQ(rig.screen().cell(1, 5), (platform::Cell{0xFF, 0x1E}));
  EXPECT_EQ(rig.cursor(), "1,6");
}

// From column 3 the next stop is 9, so columns 3 to 8 are overwritten with blanks and the periods
// in 9 and 10 survive. The blanks carry 2 + 4 * 16 = 0x42.
TEST(Tab, WritesBlanksInTheCurrentColours) {
  ConsoleRig rig;
  rig.screen().preset(1, 1, "..........");
  rig.console().setColor(2, 4);
  rig.placeCursor(1, 3);
  rig.console().putChar(0x09);
  EXPECT_EQ(rig.row(1), "..      ..");
  EXPECT_EQ(rig.screen().cell(1, 8), (platform::Cell{' ', 0x42}));
}

// The blanked cells take the colours in force, 7 + 16 = 0x17, and the labels on row 25 must still
// be there afterwards.
TEST(FormFeed, BlanksTheWindowAndKeepsTheKeyLineOn) {
  ConsoleRig rig;
  rig.console().toggleKeyLine();
  rig.screen().preset(10, 1, "text");
  rig.console().setColor(7, 1);
  rig.console().putChar(0x0C);
  EXPECT_EQ(rig.row(10), "");
  EXPECT_EQ(rig.screen().cell(10, 1).attribute, 0x17);
  EXPECT_EQ(rig.row(25).substr(0, 10), "1       2 ");
}

// Eighty characters leave the wrap pending on row 1, and the line end uses up that same move.
// Counting both would put the cursor on row 3 and leave an empty row between the lines.
TEST(Wrap, AFullRowAndANewLineAdvanceOneRow) {
  ConsoleRig rig;
  rig.console().printText(std::string(80, 'a'), ItemEnd::endLine);
  EXPECT_EQ(rig.row(1), std::string(80, 'a'));
  EXPECT_EQ(rig.cursor(), "2,1");
  rig.console().putChar('b');
  EXPECT_EQ(rig.row(2), "b");
}

// A full row alone does not move on; the cursor waits at column 81. The 'b' first goes to row 2,
// is stored in column 1, and leaves the cursor in column 2.
TEST(Wrap, ThePendingMoveHappensBeforeTheNextCharacterOnly) {
  ConsoleRig rig;
  rig.console().writeText(std::string(80, 'a'));
  EXPECT_EQ(rig.cursor(), "1,81");
  rig.console().putChar('b');
  EXPECT_EQ(rig.cursor(), "2,2");
  EXPECT_EQ(rig.row(2), "b");
}

// Only rows 1 to 24 move: "first" is lost off the top, "last" goes from 24 to 23, and the freed
// row is filled with 7 + 2 * 16 = 0x27.
TEST(Scroll, NewLineOnTheWindowBottomScrollsTheWindowOnly) {
  ConsoleRig rig;
  rig.screen().preset(1, 1, "first");
  rig.screen().preset(24, 1, "last");
  rig.console().toggleKeyLine();
  rig.console().setColor(7, 2);
  rig.placeCursor(24, 10);
  rig.console().newLine();
  EXPECT_EQ(rig.cursor(), "24,1");
  EXPECT_EQ(rig.row(1), "");
  EXPECT_EQ(rig.row(23), "last");
  EXPECT_EQ(rig.row(24), "");
  EXPECT_EQ(rig.screen().cell(24, 1).attribute, 0x27) << "the new row takes the colours in force";
  EXPECT_EQ(rig.row(25).substr(0, 9), "1       2") << "the key line never moves";
}

// "ab" fills columns 79 and 80, so 'c' carries out the pending wrap on the bottom row. That
// scrolls "ab" up to row 23, and "cd" starts the new row 24.
TEST(Scroll, WrappingOnTheBottomRowScrollsAndNeverReachesTheKeyLine) {
  ConsoleRig rig;
  rig.placeCursor(24, 79);
  rig.console().writeText("abcd");
  EXPECT_EQ(rig.row(23).substr(78), "ab");
  EXPECT_EQ(rig.row(24), "cd");
  EXPECT_EQ(rig.row(25), "");
  EXPECT_EQ(rig.cursor(), "24,3");
}

// Each label takes 8 cells, so ten fill 80 columns. Showing and blanking both use the colours in
// force at that moment: 15 + 16 = 0x1F first, then 4 + 0 = 0x04.
TEST(KeyLine, ShowsTenLabelsAndBlanksAgainWithoutMovingTheCursor) {
  ConsoleRig rig;
  rig.placeCursor(5, 7);
  rig.console().setColor(15, 1);
  rig.console().toggleKeyLine();
  EXPECT_TRUE(rig.console().keyLineOn());
  std::string expected;
  for (int k = 1; k <= 10; ++k) {
    std::string label = std::to_string(k);
    label.resize(8, ' ');
    expected += label;
  }
  // rowText keeps the trailing blanks that row() cuts off, so the padding after the last label is
  // compared too.
  EXPECT_EQ(rig.screen().rowText(25), expected);
  EXPECT_EQ(rig.screen().cell(25, 80).attribute, 0x1F);
  EXPECT_EQ(rig.cursor(), "5,7");

  rig.console().setColor(4, 0);
  rig.console().toggleKeyLine();
  EXPECT_EQ(rig.row(25), "");
  EXPECT_EQ(rig.screen().cell(25, 1).attribute, 0x04);
  EXPECT_EQ(rig.cursor(), "5,7");
}

// 40 columns divided by 8 cells a label leaves room for five.
TEST(KeyLine, FortyColumnsShowFiveLabels) {
  ConsoleRig rig(display(40, 25));
  rig.console().toggleKeyLine();
  EXPECT_EQ(rig.screen().rowText(25), "1       2       3       4       5       ");
}

// With 24 rows the window ends at row 23, so a new line there scrolls above the key line and must
// not carry it along.
TEST(KeyLine, OnATerminalOf24RowsItIsTheLastRow) {
  ConsoleRig rig(display(80, 24, 23, 1, false));
  rig.console().toggleKeyLine();
  EXPECT_EQ(rig.row(24).substr(0, 1), "1");
  rig.console().newLine();
  EXPECT_EQ(rig.cursor(), "23,1");
  EXPECT_EQ(rig.row(24).substr(0, 1), "1");
}

// Unlike a form feed, this covers row 25 as well as the window. The junk is stored with 0x4E so
// that a cell whose glyph was blanked but whose colour was left would show up.
TEST(ClearScreen, BlanksEveryRowLightGreyOnBlack) {
  ConsoleRig rig;
  for (int r = 1; r <= 25; ++r) rig.screen().preset(r, 1, "junk", 0x4E);
  rig.placeCursor(12, 40);
  rig.console().clearScreen();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(rig.row(r), "") << r;
    EXPECT_EQ(rig.screen().cell(r, 1).attribute, 0x07) << r;
  }
  EXPECT_EQ(rig.cursor(), "1,1");
  EXPECT_EQ(rig.screen().cursorSetting(), CursorSetting::hidden);
}

// An empty value stands for an argument left out, which keeps the colour already set.
struct ColorCase {
  std::optional<int> foreground;
  std::optional<int> background;
  std::uint8_t attribute;
};

class SetColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(SetColor, MakesTheAttributeOfLaterText) {
  const ColorCase& c = GetParam();
  ConsoleRig rig;
  // Sets a known starting pair, 3 on 5, so that a kept colour can be told from a default one:
  // leaving out the foreground gives 3 + 16 = 0x13, and leaving out the background gives 9 + 5 *
  // 16 = 0x59.
  rig.console().setColor(3, 5);
  rig.console().setColor(c.foreground, c.background);
  rig.console().putChar('x');
  EXPECT_EQ(rig.console().attribute(), c.attribute);
  EXPECT_EQ(rig.screen().cell(1, 1).attribute, c.attribute);
}

// Foregrounds 16 to 31 are colours 0 to 15 with the blink bit 0x80: 27 is 16 + 11, giving 0x8B.
// Background 8 wraps to 0, so 16 on 8 is just 0x80.
INSTANTIATE_TEST_SUITE_P(Table, SetColor,
                         ::testing::Values(ColorCase{27, 0, 0x8B},  // blinking light cyan
                                           ColorCase{14, 0, 0x0E}, ColorCase{4, 0, 0x04},
                                           ColorCase{15, 15, 0x7F},  // background taken mod 8
                                           ColorCase{16, 8, 0x80}, ColorCase{31, 7, 0xFF},
                                           ColorCase{std::nullopt, 1, 0x13},
                                           ColorCase{9, std::nullopt, 0x59}),
                         // Foreground27Background0, NoForegroundBackground1, ...
                         [](const auto& c) {
                           // GoogleTest names must be unique and free of punctuation, so an absent
                           // value is spelled with "No" in front.
                           const auto part = [](const char* what, std::optional<int> v) {
                             return v ? what + std::to_string(*v) : std::string("No") + what;
                           };
                           return part("Foreground", c.param.foreground) +
                                  part("Background", c.param.background);
                         });

// A cell keeps the attribute it was written with; setColor affects later writes only.
TEST(SetColor, ColoursNeverRecolourCellsAlreadyWritten) {
  ConsoleRig rig;
  rig.console().putChar('a');
  rig.console().setColor(12, 1);
  rig.console().putChar('b');
  EXPECT_EQ(rig.screen().cell(1, 1).attribute, 0x07);
  EXPECT_EQ(rig.screen().cell(1, 2).attribute, 0x1C);
}

struct BadColorCase {
  const char* name;
  std::optional<int> foreground;
  std::optional<int> background;
  std::optional<int> border;
};

class SetColorError : public ::testing::TestWithParam<BadColorCase> {};

// All arguments must be checked before one is stored. With 3 and -2 the foreground is valid, yet
// it has to stay 14 because the background is refused.
TEST_P(SetColorError, IsIllegalFunctionCallAndKeepsTheColours) {
  const BadColorCase& c = GetParam();
  ConsoleRig rig;
  rig.console().setColor(14, 1);
  const auto stop = stopOf([&] { rig.console().setColor(c.foreground, c.background, c.border); });
  // An ASSERT, since the lines below dereference `stop` and must not run when nothing was thrown.
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->reason.kind, StopKind::fatalError);
  EXPECT_EQ(stop->reason.error, kIllegalFunctionCall);
  EXPECT_EQ(rig.console().foreground(), 14);
  EXPECT_EQ(rig.console().background(), 1);
  EXPECT_EQ(rig.console().attribute(), 0x1E);
}

// 256 would pass as 0 if it were cut to a byte before the range check. A call with every argument
// absent is refused too.
INSTANTIATE_TEST_SUITE_P(
    Table, SetColorError,
    ::testing::Values(BadColorCase{"Foreground32", 32, 0, std::nullopt},
                      BadColorCase{"Background16", 15, 16, std::nullopt},
                      BadColorCase{"NegativeForeground", -1, 0, std::nullopt},
                      BadColorCase{"Foreground256", 256, std::nullopt, std::nullopt},
                      BadColorCase{"NoArgument", std::nullopt, std::nullopt, std::nullopt},
                      BadColorCase{"Border16", 7, 0, 16},
                      BadColorCase{"GoodForegroundBadBackground", 3, -2, std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// Only showCursor brings the display's cursor to the console's position. After the 'x' the console
// is at column 10 while the display still says 9, until the second showCursor.
TEST(Cursor, VisibleOnlyUnderShowCursorAndHiddenByTheNextWrite) {
  ConsoleRig rig;
  rig.placeCursor(3, 9);
  rig.console().showCursor(CursorShape::insert);
  EXPECT_EQ(rig.screen().cursorSetting(), CursorSetting::insert);
  EXPECT_EQ(rig.screen().cursorRow(), 3);
  EXPECT_EQ(rig.screen().cursorColumn(), 9);
  rig.console().putChar('x');
  EXPECT_EQ(rig.screen().cursorSetting(), CursorSetting::hidden);
  EXPECT_EQ(rig.screen().cursorColumn(), 9) << "the display cursor does not follow writes";
  rig.console().showCursor(CursorShape::normal);
  EXPECT_EQ(rig.screen().cursorSetting(), CursorSetting::normal);
  EXPECT_EQ(rig.screen().cursorColumn(), 10);
  rig.console().hideCursor();
  EXPECT_EQ(rig.screen().cursorSetting(), CursorSetting::hidden);
}

// No mode was switched, so the text stays and the display's cursor is set to where the console
// stopped: column 3 plus three characters is 6.
TEST(EndConsole, PutsTheCursorBackInTheShapeFoundAtStart) {
  ConsoleRig rig(display(80, 25, 3, 3));
  rig.console().toggleKeyLine();
  rig.console().writeText("abc");
  rig.console().endConsole();
  EXPECT_EQ(rig.screen().modeSwitches(), 0);
  EXPECT_EQ(rig.row(25), "") << "a key line still on is blanked";
  EXPECT_FALSE(rig.console().keyLineOn());
  EXPECT_EQ(rig.row(3), "  abc");
  EXPECT_EQ(rig.screen().cursorRow(), 3);
  EXPECT_EQ(rig.screen().cursorColumn(), 6);
  EXPECT_EQ(rig.screen().cursorSetting(), CursorSetting::atStart);
}

// The first write switches to 25 rows and the end switches back, hence two. The cursor ends at
// 1,1, neither where it was found nor where the console stopped.
TEST(EndConsole, SwitchesBackToTheModeFoundAtStart) {
  ConsoleRig rig(display(80, 28, 10, 10));
  rig.console().writeText("abc");
  rig.console().endConsole();
  EXPECT_EQ(rig.screen().modeSwitches(), 2);
  EXPECT_EQ(rig.screen().screenInfo().rows, 28);
  EXPECT_EQ(rig.screen().cursorRow(), 1);
  EXPECT_EQ(rig.screen().cursorColumn(), 1);
  EXPECT_EQ(rig.screen().cursorSetting(), CursorSetting::atStart);
}

// The switch is put off until the first use, so without a write there is nothing to undo, even on
// a display that would have been switched.
TEST(EndConsole, AnUnusedDisplayIsLeftAlone) {
  ConsoleRig rig(display(80, 28, 10, 10));
  rig.console().endConsole();
  EXPECT_EQ(rig.screen().modeSwitches(), 0);
  EXPECT_EQ(rig.screen().paletteLoads(), 0);
}

// writeText stores runs that fit with one block write; the cells and cursor
// must come out as byte by byte through putChar.
TEST(WriteText, BlockWritesGiveWhatByteByByteGives) {
  // The texts cover a run that fits, runs that cross the right edge, control bytes between glyphs,
  // and a tab just after a wrap. The third literal is split after \x08 because the escape would
  // otherwise take in the hex digits "cd".
  const std::vector<std::string> texts = {
      "hello",
      std::string(79, 'a') + "bcd",
      "ab\x01\x08"
      "cd\tef\x1C\x1Dgh\ri\nj\x0Bk",
      std::string(200, 'z') + "\x1E\x1Fy",
      std::string(78, '-') + "\t" + "x",
  };
  for (const std::string& text : texts) {
    ConsoleRig block;
    ConsoleRig bytes;
    // A second console for the same text, one byte at a time. Starting at 23,5 leaves 76 cells on
    // the row, so the 200 'z' fill rows 23 and 24 and force a scroll.
    block.placeCursor(23, 5);
    bytes.placeCursor(23, 5);
    block.console().writeText(text);
    for (char c : text) bytes.console().putChar(static_cast<std::uint8_t>(c));
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(block.row(r), bytes.row(r)) << text << " row " << r;
    EXPECT_EQ(block.cursor(), bytes.cursor()) << text;
  }
}

TEST(WriteText, ARunThatFitsIsOneCellWrite) {
  ConsoleRig rig;
  rig.console().clearScreen();
  // Counted after clearScreen, so that its own cell writes do not add to the difference.
  const int before = rig.screen().cellWrites();
  rig.console().writeText("Напряжение");
  EXPECT_EQ(rig.screen().cellWrites(), before + 1);
}

// The gate notes how many beeps the screen had when the wait was called. 0 proves that the wait
// came before the beep; -1 would mean that it was never called.
TEST(Beep, WaitsForTheTonesFirst) {
  struct Gate final : BeepGate {
    platform::MemoryScreen* screen = nullptr;
    int beepsSeenAtWait = -1;
    void waitForSilence() override { beepsSeenAtWait = screen->beeps(); }
  };
  platform::MemoryMachine machine;
  Gate gate;
  gate.screen = &machine.screen;
  Console console(machine.screen, machine.streams, machine.printer, gate);
  // No Runtime is used here, so the test has to start the console itself.
  console.startConsole();
  console.putChar(0x07);
  EXPECT_EQ(gate.beepsSeenAtWait, 0);
  EXPECT_EQ(machine.screen.beeps(), 1);
}

// Here a carriage return only goes back to column 1 and a line feed only goes down, whereas
// putChar takes either byte to the start of the next row. So "ef" after a bare line feed begins in
// column 3, under the end of "cd".
TEST(WriteStandardOutput, MovesLikeATeletypeOnTheScreen) {
  ConsoleRig rig;
  rig.placeCursor(5, 10);
  rig.console().writeStandardOutput("ab\r\ncd\nef");
  EXPECT_EQ(rig.row(5), "         ab");
  EXPECT_EQ(rig.row(6), "cd");
  EXPECT_EQ(rig.row(7), "  ef");
  EXPECT_EQ(rig.cursor(), "7,5");
  EXPECT_EQ(rig.machine.streams.output(), "");
}

// The pair must scroll once, not twice: the carriage return stays on row 24 and only the line feed
// moves "x" to row 23.
TEST(WriteStandardOutput, LineFeedOnTheWindowBottomScrolls) {
  ConsoleRig rig;
  rig.screen().preset(24, 1, "x");
  rig.placeCursor(24, 1);
  rig.console().writeStandardOutput("\r\n");
  EXPECT_EQ(rig.row(23), "x");
  EXPECT_EQ(rig.cursor(), "24,1");
  EXPECT_EQ(rig.row(25), "");
}

TEST(WriteStandardOutput, RedirectedTheBytesGoOutAsTheyAre) {
  ConsoleRig rig({}, std::nullopt, false);
  // The length is given because the text holds a zero byte, at which a plain literal would end
  // after "a".
  rig.console().writeStandardOutput(std::string("a\0b\r\n", 5));
  EXPECT_EQ(rig.machine.streams.output(), std::string("a\0b\r\n", 5));
  EXPECT_EQ(rig.row(1), "");
}

}  // namespace
}  // namespace vornellumbrik::test
