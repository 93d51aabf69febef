// Print items: the fit test, the three endings with the print zones, the text
// of a number, the printer echo, and the bytes and counted column of a
// redirected standard output.
#include <gtest/gtest.h>

#include <string>

#include "console_support.h"

namespace vornellumbrik::test {
namespace {

// Drives a Console through a ConsoleRig and compares what reaches the screen, the printer and a
// redirected standard output. Two tables carry most of the cases: one places the cursor, prints
// one item and checks where it lands, the other runs a small function and compares the whole byte
// stream. Each test builds its own rig, so cursor, colours and printer jobs do not carry over.
// Single tests cover zones, number items, the printer echo and its failure.
struct ItemCase {
  const char* name;
  int column;  // where the cursor stands on row 5 before the item
  int length;  // the item: that many 'a' bytes
  ItemEnd end;
  // With firstColumn, 0 for an empty item, which puts no byte anywhere; the test then skips the
  // cell checks.
  int firstRow;  // where the item's first byte lands
  int firstColumn;
  // Written as "row,column". Column 81 means the row is full and the wrap is still pending.
  const char* cursor;
};

class PrintItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(PrintItem, FitsOrStartsANewLineAndEnds) {
  const ItemCase& c = GetParam();
  ConsoleRig rig;
  rig.placeCursor(5, c.column);
  rig.console().printText(std::string(static_cast<std::size_t>(c.length), 'a'), c.end);
  EXPECT_EQ(rig.cursor(), c.cursor);
  if (c.length > 0) {
    EXPECT_EQ(rig.screen().cell(c.firstRow, c.firstColumn).glyph, 'a');
    // A blank to the left shows that the item did not begin earlier; column 1 has no such
    // neighbour.
    if (c.firstColumn > 1) {
      EXPECT_EQ(rig.screen().cell(c.firstRow, c.firstColumn - 1).glyph, ' ');
    }
  }
}

// An item that passes column 80 moves to a new line first, unless it already starts in column 1:
// 10 bytes at 75 would end at 84, so they start on row 6. From column 1, 255 bytes are three rows
// of 80 and 15 more, which leaves 8,16. A zone move needs the whole next zone to fit: from 56 the
// zone 57 to 70 does, from 57 the zone 71 to 84 does not, hence a new line.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintItem,
    ::testing::Values(
        ItemCase{"TenBytesAtColumn75StartANewLine", 75, 10, ItemEnd::stay, 6, 1, "6,11"},
        ItemCase{"HundredBytesAtColumn1Wrap", 1, 100, ItemEnd::stay, 5, 1, "6,21"},
        ItemCase{"HundredBytesAtColumn5NewLineThenWrap", 5, 100, ItemEnd::stay, 6, 1, "7,21"},
        ItemCase{"FiveBytesAtColumn76FitExactly", 76, 5, ItemEnd::stay, 5, 76, "5,81"},
        ItemCase{"FullLineThenEndLineAdvancesOneRow", 76, 5, ItemEnd::endLine, 5, 76, "6,1"},
        ItemCase{"EightyBytesEndLine", 1, 80, ItemEnd::endLine, 5, 1, "6,1"},
        ItemCase{"EmptyEndLine", 30, 0, ItemEnd::endLine, 0, 0, "6,1"},
        ItemCase{"EmptyStay", 30, 0, ItemEnd::stay, 0, 0, "5,30"},
        ItemCase{"EmptyStayOnAFullLine", 81, 0, ItemEnd::stay, 0, 0, "5,81"},
        ItemCase{"OneByteOnAFullLine", 81, 1, ItemEnd::stay, 6, 1, "6,2"},
        ItemCase{"Item255FitsNowhereButColumn1Wraps", 1, 255, ItemEnd::stay, 5, 1, "8,16"},
        ItemCase{"Item256AtColumn2StartsANewLine", 2, 256, ItemEnd::stay, 6, 1, "9,17"},
        ItemCase{"Item256AtColumn1NoNewLine", 1, 256, ItemEnd::stay, 5, 1, "8,17"},
        // The zones: 14 columns from 1, 15, 29, 43, 57, 71.
        ItemCase{"ZoneFromColumn1", 1, 0, ItemEnd::nextZone, 0, 0, "5,15"},
        ItemCase{"ZoneFromZoneStartIsAFullZone", 15, 0, ItemEnd::nextZone, 0, 0, "5,29"},
        ItemCase{"ZoneFromColumn56IsOneBlank", 56, 0, ItemEnd::nextZone, 0, 0, "5,57"},
        ItemCase{"ZoneFromColumn57IsANewLine", 57, 0, ItemEnd::nextZone, 0, 0, "6,1"},
        ItemCase{"ZoneFromColumn70IsANewLine", 70, 0, ItemEnd::nextZone, 0, 0, "6,1"},
        ItemCase{"ZoneFromAFullLineIsANewLine", 81, 0, ItemEnd::nextZone, 0, 0, "6,1"},
        ItemCase{"ItemThenZone", 1, 3, ItemEnd::nextZone, 5, 1, "5,15"},
        ItemCase{"ItemReachingAZoneStartGetsAFullZone", 1, 14, ItemEnd::nextZone, 5, 1, "5,29"}),
    [](const auto& param) { return std::string(param.param.name); });

// The zone rule depends on the width: 15 to 28 fits in 40 columns, but 29 to 42 does not.
TEST(PrintItem, ZonesOnFortyColumns) {
  ConsoleRig rig(platform::ScreenInfo{true, false, true, 40, 25, 1, 1});
  rig.placeCursor(2, 1);
  rig.console().printText("", ItemEnd::nextZone);
  EXPECT_EQ(rig.cursor(), "2,15");
  rig.console().printText("", ItemEnd::nextZone);
  EXPECT_EQ(rig.cursor(), "3,1") << "from column 15 a zone needs 28 columns, 26 are left";
}

TEST(PrintItem, ZoneBlanksCarryTheCurrentColours) {
  ConsoleRig rig;
  // The dots make overwritten cells visible: "ab" and 12 blanks cover columns 1 to 14, and the
  // dots remain from column 15.
  rig.screen().preset(1, 1, "..............................");
  rig.console().setColor(1, 3);
  rig.console().printText("ab", ItemEnd::nextZone);
  EXPECT_EQ(rig.row(1).substr(0, 16), "ab            ..");
  // The attribute holds the background in the high four bits and the foreground in the low four:
  // colours 1 and 3 give 0x31.
  EXPECT_EQ(rig.screen().cell(1, 14), (platform::Cell{' ', 0x31}));
}

TEST(PrintNumber, TheNumberAndOneBlankAreOneItem) {
  ConsoleRig rig;
  rig.placeCursor(1, 77);
  // " 12 " is four bytes: it fits in columns 77 to 80.
  rig.console().printNumber(12.0F, ItemEnd::stay);
  // The row text comes without its last blank, so it is the cursor at column 81 that shows the
  // fourth byte was printed.
  EXPECT_EQ(rig.row(1).substr(76), " 12");
  EXPECT_EQ(rig.cursor(), "1,81");
  // The row is full, so "-5" and its blank start on row 2. A negative number has its sign where a
  // positive one has a blank.
  rig.console().printNumber(-5.0F, ItemEnd::endLine);
  EXPECT_EQ(rig.row(2), "-5");
  EXPECT_EQ(rig.cursor(), "3,1");
}

TEST(PrinterEcho, EveryByteThatPutCharHandlesAlsoGoesToThePrinter) {
  ConsoleRig rig;
  rig.console().togglePrinterEcho();
  rig.placeCursor(1, 77);
  // The tab's one blank fills the row; "d" wraps, and the wrap sends nothing.
  rig.console().writeText("abc\td");
  rig.console().newLine();
  rig.console().putChar(0x0A);
  // The tab arrives as the blank it became, newLine sends CR LF, and the byte 0x0A sends a line
  // feed alone.
  EXPECT_EQ(rig.machine.printer.current(), "abc d\r\n\n");
  EXPECT_EQ(rig.row(1).substr(76), "abc");
  EXPECT_EQ(rig.row(2), "d");
}

TEST(PrinterEcho, NotForTheKeyLineNorWhenSwitchedOffWhichEndsTheJob) {
  ConsoleRig rig;
  rig.console().togglePrinterEcho();
  rig.console().printText("x", ItemEnd::endLine);
  // The key line and the clearing happen while the echo is still on, so anything they sent would
  // show up in the finished job.
  rig.console().toggleKeyLine();
  rig.console().clearScreen();
  rig.console().togglePrinterEcho();
  rig.console().printText("y", ItemEnd::endLine);
  // ASSERT stops the test here if there is no job, before element 0 is read.
  ASSERT_EQ(rig.machine.printer.finishedJobs().size(), 1U);
  EXPECT_EQ(rig.machine.printer.finishedJobs()[0], "x\r\n");
  EXPECT_EQ(rig.machine.printer.current(), "");
}

TEST(PrinterEcho, AFailedWriteIsDeviceIoError) {
  ConsoleRig rig;
  rig.console().togglePrinterEcho();
  // Writes are made to fail only after the echo is on, so the stop comes from putChar.
  rig.machine.printer.failWrites(true);
  const auto stop = stopOf([&] { rig.console().putChar('a'); });
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->reason.kind, StopKind::fatalError);
  EXPECT_EQ(stop->reason.error, kDeviceIoError);
}

TEST(PrinterEcho, NoneWhenStandardOutputIsRedirected) {
  ConsoleRig rig({}, std::nullopt, false);
  rig.console().togglePrinterEcho();
  rig.console().printText("x", ItemEnd::endLine);
  EXPECT_EQ(rig.machine.printer.current(), "");
  EXPECT_EQ(rig.machine.streams.output(), "x\r\n");
}

// A redirected standard output: the bytes as they are, CR LF for each line
// break, no zero bytes, and the fit test and zones on a counted column.
struct OutputCase {
  const char* name;
  // A plain function pointer, so that each case can make its own series of calls on a fresh
  // console.
  void (*run)(Console&);
  std::string bytes;
};

// The zero byte vanishes, 0x0A and 0x0D each become CR LF, and the rest, up to 0xFF, pass
// unchanged.
void controlBytes(Console& c) {
  for (int b : {0x61, 0x00, 0x62, 0x0A, 0x63, 0x0D, 0x07, 0x09, 0x1C, 0xFF}) {
    c.putChar(static_cast<std::uint8_t>(b));
  }
}
// The item starts in column 1, so no new line comes first, and nothing breaks it at 80: the only
// CR LF is the one that ends it.
void noWrapAt80(Console& c) {
  c.printText(std::string(100, 'x'), ItemEnd::endLine);
}
// After 70 bytes the counted column is 71; 11 more would end at 81, so a CR LF comes between the
// two items.
void fitOnCountedColumn(Console& c) {
  c.printText(std::string(70, 'a'), ItemEnd::stay);
  c.printText(std::string(11, 'b'), ItemEnd::stay);
}
// The counterpart of the case above: 10 bytes from column 71 end exactly at 80, so there is no
// break.
void fitsExactly(Console& c) {
  c.printText(std::string(70, 'a'), ItemEnd::stay);
  c.printText(std::string(10, 'b'), ItemEnd::stay);
}
// "ab" and "cd" are each filled up with 12 blanks, to columns 15 and 29. The 40 bytes then lead to
// column 69, from where the zone at 71 would run to 84, so a CR LF takes the place of blanks.
void zones(Console& c) {
  c.printText("ab", ItemEnd::nextZone);
  c.printText("cd", ItemEnd::nextZone);
  c.printText(std::string(40, 'e'), ItemEnd::nextZone);
  c.printText("f", ItemEnd::endLine);
}
void lineEndsResetTheColumn(Console& c) {
  c.printText(std::string(60, 'a'), ItemEnd::stay);
  // Without a reset by the form feed, 30 bytes from column 61 would pass 80 and a CR LF would come
  // before them.
  c.putChar(0x0C);
  c.printText(std::string(30, 'b'), ItemEnd::stay);
  c.putChar(0x0B);
  c.printText(std::string(30, 'c'), ItemEnd::stay);
}
// The count stands at 76 after the first item. A tab counted out to a stop at column 81 would
// force a line break before "bcde"; none is expected.
void tabIsNotCounted(Console& c) {
  c.printText(std::string(75, 'a'), ItemEnd::stay);
  c.putChar(0x09);
  c.printText("bcde", ItemEnd::stay);
}
// Had the 70 zero bytes been counted, the 20 that follow would run from 71 to 90 and get a CR LF
// first.
void zeroBytesAreNotCounted(Console& c) {
  c.printText(std::string(70, '\0'), ItemEnd::stay);
  c.printText(std::string(20, 'z'), ItemEnd::stay);
}

class RedirectedOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(RedirectedOutput, GetsTheBytesWithCountedColumns) {
  const OutputCase& c = GetParam();
  ConsoleRig rig({}, std::nullopt, false);
  c.run(rig.console());
  EXPECT_EQ(rig.machine.streams.output(), c.bytes);
  // Every row is checked, since output that also went to the screen could land on any of them.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.row(r), "") << "the screen stays untouched";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RedirectedOutput,
    ::testing::Values(
        OutputCase{"ControlBytes", controlBytes, "ab\r\nc\r\n\x07\t\x1C\xFF"},
        OutputCase{"NoWrapAt80", noWrapAt80, std::string(100, 'x') + "\r\n"},
        OutputCase{"FitOnCountedColumn", fitOnCountedColumn,
                   std::string(70, 'a') + "\r\n" + std::string(11, 'b')},
        OutputCase{"FitsExactly", fitsExactly, std::string(70, 'a') + std::string(10, 'b')},
        OutputCase{"Zones", zones,
                   "ab" + std::string(12, ' ') + "cd" + std::string(12, ' ') +
                       std::string(40, 'e') + "\r\nf\r\n"},
        OutputCase{"FormFeedAndHomeResetTheColumn", lineEndsResetTheColumn,
                   std::string(60, 'a') + "\x0C" + std::string(30, 'b') + "\x0B" +
                       std::string(30, 'c')},
        OutputCase{"TabIsNotCounted", tabIsNotCounted,
                   std::string(75, 'a') + "\t" + "bcde"},
        OutputCase{"ZeroBytesAreNotWrittenNorCounted", zeroBytesAreNotCounted,
                   std::string(20, 'z')}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

TEST(RedirectedOutput, ClearAndColoursStillActOnTheScreen) {
  ConsoleRig rig({}, std::nullopt, false);
  // Something must stand on the screen beforehand, or an ignored clear would go unnoticed.
  rig.screen().preset(3, 1, "junk");
  rig.console().setColor(2, 1);
  rig.console().clearScreen();
  EXPECT_EQ(rig.row(3), "");
  // Foreground 2 on background 1 is 0x12, so the clear used the colours set just before.
  EXPECT_EQ(rig.screen().cell(3, 1).attribute, 0x12);
  // Clearing sends no byte to the redirected stream.
  EXPECT_EQ(rig.machine.streams.output(), "");
}

}  // namespace
}  // namespace vornellumbrik::test
