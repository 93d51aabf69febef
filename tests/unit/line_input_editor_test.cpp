// The line editor on the screen: what each editing key leaves in the cells and
// where the cursor stands, the pending runs, the full entry, the right edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_support.h"

namespace vornellumbrik::test {
namespace {

namespace keys = platform::keys;
using platform::CursorSetting;
using platform::KeyPress;

// The entry starts at row 5, column 39, right after a prompt.
constexpr int kRow = 5;
// The prompt fills columns 1 to 38, which leaves 42 cells on the row. Entries tested through
// Editor's shown and cursorIndex must stay within them.
constexpr int kColumn = 39;

// A flat list of key presses that can be written as a mix of text, single keys and nested lists.
// The converting constructors are implicit so that a table row can say {"13", kLeft, kIns, "2"}
// and get five presses in that order.
struct Keys {
  std::vector<KeyPress> presses;
  // Also the constructor that an empty {} picks, as there is no default one. It gives no presses
  // at all.
  Keys(std::initializer_list<Keys> parts) {
    for (const Keys& p : parts) presses.insert(presses.end(), p.presses.begin(), p.presses.end());
  }
  Keys(KeyPress key) : presses{key} {}  // NOLINT(google-explicit-constructor)
  // Reads up to the zero byte, so character 0 cannot be typed this way. Each byte becomes one
  // character press, also those above 0x7F.
  Keys(const char* text) {              // NOLINT(google-explicit-constructor)
    for (const char* p = text; *p != 0; ++p)
      presses.push_back(keys::character(static_cast<std::uint8_t>(*p)));
  }
};

// A console with the cursor set where an entry begins. A test either leaves the editor in the
// middle of its wait, to look at the screen, or finishes the entry with Enter, to look at the
// text.
struct Editor {
  ConsoleRig rig;
  Editor() {
    // The row before the entry is filled with a letter and not left blank, so that an editor
    // writing too far to the left would be noticed.
    rig.screen().preset(kRow, 1, std::string(kColumn - 1, 'p'));
    rig.placeCursor(kRow, kColumn);
  }
  // Types the keys, one press at a time, and stops while the editor waits for
  // the next one (the cursor then shows).
  void type(const Keys& k) {
    // The presses are all queued first. The read then takes them one by one and runs into a wait
    // that nothing can end.
    for (const KeyPress& key : k.presses) rig.keyboard().pressKey(key);
    try {
      // That wait throws WaitForever, which is the expected way out. A normal return would mean
      // that some key other than Enter had ended the entry.
      rig.lineInput().readEntryLine();
      ADD_FAILURE() << "the entry ended without Enter";
    } catch (const platform::WaitForever&) {
    }
  }
  // Types the keys and Enter: the entry.
  std::string enter(const Keys& k) {
    for (const KeyPress& key : k.presses) rig.keyboard().pressKey(key);
    rig.keyboard().pressKey(keys::kEnter);
    return std::string(rig.lineInput().readEntryLine());
  }
  // The entry's cells from its first one, trailing blanks cut.
  std::string shown() {
    // Blanks typed at the end look the same as empty cells here, so "12" and Right show "12" while
    // the entry is "12 ". If the row holds blanks only, find_last_not_of gives npos, npos + 1
    // wraps to 0, and the erase leaves an empty string.
    std::string row = rig.screen().rowText(kRow).substr(kColumn - 1);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  // The entry index under the visible cursor, on the entry's first row.
  int cursorIndex() {
    // The column alone gives the index only on the first row. On a wrapped row the difference
    // would be wrong, so the row is checked with it.
    EXPECT_EQ(rig.screen().cursorRow(), kRow);
    return rig.screen().cursorColumn() - kColumn;
  }
};

// One key sequence and what it leaves behind. The entry and the shown cells are separate fields
// because they differ when the entry ends in blanks: a Tab on an empty entry makes eight blanks
// and shows nothing. Tab stops are every eight places from the entry's start, so after "abc" a Tab
// adds 8 - 3 = 5.
struct EditCase {
  const char* name;
  Keys keys;
  std::string entry;  // after Enter
  std::string shown;  // cells from the entry's first one, while waiting
  int cursor;         // entry index under the cursor, while waiting
  bool insertShape;
  int beeps;
};

class EditingKeys : public ::testing::TestWithParam<EditCase> {};

// Runs the same keys through two editors. The first is left waiting, since the cursor's place and
// shape can only be seen then. The second gets Enter as well, so that the entry comes from one
// uninterrupted read.
TEST_P(EditingKeys, ShowTheEntryAndPlaceTheCursor) {
  const EditCase& c = GetParam();
  Editor waiting;
  waiting.type(c.keys);
  EXPECT_EQ(waiting.shown(), c.shown);
  EXPECT_EQ(waiting.cursorIndex(), c.cursor);
  // Insert mode shows on the screen only through the cursor's shape, which is why the keys that
  // turn it off are checked here.
  EXPECT_EQ(waiting.rig.screen().cursorSetting(),
            c.insertShape ? CursorSetting::insert : CursorSetting::normal);
  EXPECT_EQ(waiting.rig.screen().beeps(), c.beeps);
  EXPECT_EQ(waiting.rig.row(kRow).substr(0, kColumn - 1), std::string(kColumn - 1, 'p'))
      << "nothing before the entry is written";

  Editor finished;
  EXPECT_EQ(finished.enter(c.keys), c.entry);
}

const Keys kLeft{keys::kLeft};
const Keys kRight{keys::kRight};
const Keys kHome{keys::kHome};
const Keys kEnd{keys::kEnd};
const Keys kIns{keys::kInsert};
const Keys kDel{keys::kDelete};
const Keys kBackspace{keys::kBackspace};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, EditingKeys,
    ::testing::Values(
        EditCase{"Typing", {"123"}, "123", "123", 3, false, 0},
        EditCase{"InsertInTheMiddle", {"13", kLeft, kIns, "2"}, "123", "123", 2, true, 0},
        EditCase{"OverwriteInTheMiddle", {"13", kLeft, "2"}, "12", "12", 2, false, 0},
        EditCase{"InsertAtTheStart", {"1234", kHome, kIns, "ab"}, "ab1234", "ab1234", 2, true, 0},
        EditCase{"RightAtTheEndAddsABlank", {"12", kRight}, "12 ", "12", 3, false, 0},
        EditCase{"RightInsideRewritesAndMoves", {"123", kHome, kRight}, "123", "123", 1, false, 0},
        EditCase{"HomeThenBackspaceRemovesTheFirst", {"12", kHome, kBackspace}, "2", "2", 0, false, 0},
        EditCase{"BackspaceInTheMiddle", {"1234", kLeft, kBackspace}, "124", "124", 2, false, 0},
        EditCase{"BackspaceOnEmptyIsSilent", {kBackspace}, "", "", 0, false, 0},
        EditCase{"BackspaceAtTheStartOfOneCharacter", {"7", kHome, kBackspace}, "", "", 0, false, 0},
        EditCase{"BackspaceKeepsInsertMode", {"12", kIns, kBackspace}, "1", "1", 1, true, 0},
        EditCase{"DeleteUnderTheCursor", {"12345", kHome, kDel}, "2345", "2345", 0, false, 0},
        EditCase{"DeleteAtTheEndDoesNothing", {"12", kDel}, "12", "12", 2, false, 0},
        EditCase{"DeleteKeepsInsertMode", {"12", kIns, kHome, kIns, kDel}, "2", "2", 0, true, 0},
        EditCase{"EraseToEnd", {"12345", kLeft, kLeft, keys::ctrl('E')}, "123", "123", 3, false, 0},
        EditCase{"EraseToEndTurnsInsertOff", {"12345", kLeft, kLeft, kIns, keys::ctrl('E')}, "123",
                 "123", 3, false, 0},
        EditCase{"CtrlEndErasesToEnd", {"12345", kHome, keys::kCtrlEnd}, "", "", 0, false, 0},
        EditCase{"EscapeErasesTheEntry", {"123", keys::kEscape}, "", "", 0, false, 0},
        EditCase{"EscapeFromTheMiddle", {"12345", kLeft, kLeft, keys::ctrl('U')}, "", "", 0, false, 0},
        EditCase{"HomeThenEnd", {"12", kHome, kEnd}, "12", "12", 2, false, 0},
        EditCase{"CtrlKAndCtrlN", {"123", keys::ctrl('K'), keys::ctrl('N'), keys::ctrl('K')}, "123",
                 "123", 0, false, 0},
        EditCase{"LeftAtTheStartDoesNothing", {"1", kHome, kLeft}, "1", "1", 0, false, 0},
        EditCase{"CtrlBracketsMove", {"123", KeyPress{0x1D, 0x1B}, KeyPress{0x1D, 0x1B},
                                      KeyPress{0x1C, 0x2B}},
                 "123", "123", 2, false, 0},
        EditCase{"TabOnEmptyPutsEightBlanks", {keys::kTab}, "        ", "", 8, false, 0},
        EditCase{"TabAfterThreePutsFive", {"abc", keys::kTab}, "abc     ", "abc", 8, false, 0},
        EditCase{"TabInInsertModeInserts", {"abcd", kHome, kRight, kIns, keys::kTab}, "a       bcd",
                 "a       bcd", 8, true, 0},
        EditCase{"TabInOverwriteModeReplaces", {"abcdefghij", kHome, kRight, keys::kTab}, "a       ij",
                 "a       ij", 8, false, 0},
        EditCase{"WordLeftTwice", {"ab cd", keys::kCtrlLeft}, "ab cd", "ab cd", 3, false, 0},
        EditCase{"WordLeftToTheStart", {"ab cd", keys::kCtrlLeft, keys::ctrl('B')}, "ab cd", "ab cd",
                 0, false, 0},
        EditCase{"WordRight", {"ab  cd ef", kHome, keys::kCtrlRight}, "ab  cd ef", "ab  cd ef", 4,
                 false, 0},
        EditCase{"WordRightToTheEnd", {"ab cd", kHome, keys::ctrl('F'), keys::ctrl('F')}, "ab cd",
                 "ab cd", 5, false, 0},
        EditCase{"CyrillicIsNoWordCharacter", {"ab\x8D\x8E" "cd", keys::kCtrlLeft, keys::kCtrlLeft},
                 "ab\x8D\x8E" "cd", "ab\x8D\x8E" "cd", 0, false, 0},
        EditCase{"HomeTurnsInsertOff", {"12", kIns, kHome, "x"}, "x2", "x2", 1, false, 0},
        EditCase{"LineFeedTurnsInsertOffAndDoesNothing", {"12", kLeft, kIns, keys::kCtrlEnter, "x"},
                 "1x", "1x", 2, false, 0},
        EditCase{"InsTwiceIsOverwrite", {"12", kHome, kIns, kIns, "x"}, "x2", "x2", 1, false, 0},
        EditCase{"UpDownPageUpBeep", {"1", keys::kUp, keys::kDown, keys::kPageUp}, "1", "1", 1, false, 3},
        EditCase{"AltKeysAndShiftFunctionKeysBeep", {keys::alt('X'), keys::shiftFunction(2)}, "", "",
                 0, false, 2},
        EditCase{"FunctionKeysAreSilent", {"1", keys::function(1), keys::function(12)}, "1", "1", 1,
                 false, 0},
        EditCase{"DroppedKeysAreSilent", {"1", KeyPress{0, 0x4C}, KeyPress{0xFD, 0x01}}, "1", "1", 1,
                 false, 0},
        EditCase{"ControlCharactersAreKept", {keys::ctrl('A'), keys::kCtrlBackspace}, "\x01\x7F",
                 "\x01\x7F", 2, false, 0}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

TEST(EditingKeys, EraseBlanksTheOldCellsInTheCurrentColours) {
  // The colours are set before typing, so the erased cells have to come out in these and not in
  // the default ones.
  Editor e;
  e.rig.console().setColor(14, 1);
  e.type({"12345", keys::kEscape});
  EXPECT_EQ(e.shown(), "");
  // The cell that held the 5. Its attribute is background 1 times 16 plus foreground 14, which is
  // 0x1E. The text of the row alone could not show a blank in the wrong colour.
  EXPECT_EQ(e.rig.screen().cell(kRow, kColumn + 4), (platform::Cell{' ', 0x1E}));
}

// Ctrl+T is pressed in the middle of an entry. The labels belong to row 25, so neither the entry's
// cells nor the cursor may change, both when they appear and when they go.
TEST(EditingKeys, KeyLineToggleShowsAndBlanksTheLabelsAndKeepsTheEntry) {
  Editor e;
  e.type({"12", keys::kLeft, keys::ctrl('T')});
  // Each label takes eight cells, so the 2 comes right after the 1 and seven blanks.
  EXPECT_EQ(e.rig.row(25).substr(0, 9), "1       2");
  EXPECT_EQ(e.cursorIndex(), 1);
  // A new read, starting at the cursor that the first one left behind. It gets nothing but the
  // toggle, so the 12 must still be on the screen untouched.
  e.type({keys::ctrl('T')});
  EXPECT_EQ(e.rig.row(25), "");
  EXPECT_EQ(e.shown(), "12");
  EXPECT_EQ(e.cursorIndex(), 1);
}

// Home puts the cursor on the entry's first cell before Ctrl+C. The break then has to move it
// behind the last character: 39 + 2 is column 41.
TEST(EditingKeys, CtrlCMovesToTheEndThenBreaks) {
  Editor e;
  e.rig.keyboard().pressKeys(
      {keys::character('1'), keys::character('2'), keys::kHome, keys::ctrl('C')});
  const auto stop = stopOf([&] { e.rig.lineInput().readEntryLine(); });
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->reason.kind, StopKind::userBreak);
  EXPECT_EQ(e.rig.cursor(), "5,41");
  // The read was left by an exception, and the echo mode must not stay changed on that way out.
  EXPECT_EQ(e.rig.console().echoMode(), Console::EchoMode::normal);
}

// Unlike Ctrl+C, which the editor gets as a key press, this break arrives as a raw key stroke and
// ends the read while it waits for the next key.
TEST(EditingKeys, CtrlBreakDuringTheWaitStops) {
  Editor e;
  e.rig.keyboard().pressKey(keys::character('1'));
  // Scan code 0x46 with Ctrl held and no character.
  platform::KeyStroke ctrlBreak{0x46, 0, false, true, false, false};
  e.rig.keyboard().press(ctrlBreak, true);
  const auto stop = stopOf([&] { e.rig.lineInput().readEntryLine(); });
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->reason.kind, StopKind::userBreak);
}

// Keys typed ahead are echoed as one run once the keyboard is idle.
TEST(PendingRun, TypedAheadKeysAreOneRedraw) {
  // Clearing the screen moves the cursor and wipes the filler, so the cursor is placed again. The
  // write count is taken only after this, so that the setup is not counted.
  Editor e;
  e.rig.console().clearScreen();
  e.rig.placeCursor(kRow, kColumn);
  const int before = e.rig.screen().cellWrites();
  // All five characters are waiting at the same time, so the keyboard is not idle until the last
  // one is read. Keys given through pressKey would come singly.
  e.rig.keyboard().typeAhead("12345");
  e.type({});
  EXPECT_EQ(e.shown(), "12345");
  EXPECT_EQ(e.cursorIndex(), 5);
  // Exactly one write for five characters: they were held back and put on the screen together.
  EXPECT_EQ(e.rig.screen().cellWrites(), before + 1);
}

// Without a limit a long burst would stay invisible until it ended. The 17th character finds the
// run full, so 20 characters need two writes.
TEST(PendingRun, SixteenAtMostAreHeldBack) {
  Editor e;
  e.rig.console().clearScreen();
  e.rig.placeCursor(kRow, kColumn);
  const int before = e.rig.screen().cellWrites();
  e.rig.keyboard().typeAhead("abcdefghijklmnopqrst");  // 20
  e.type({});
  EXPECT_EQ(e.shown(), "abcdefghijklmnopqrst");
  EXPECT_EQ(e.rig.screen().cellWrites(), before + 2) << "a run of 16, then the other 4";
}

// The 123 has to be in the entry before Left acts. Left then stands on the 3 and the x replaces
// it. If Left came first, it would find an empty entry, do nothing, and the result would be
// "123x".
TEST(PendingRun, ANonCharacterKeyPutsThePendingRunFirst) {
  Editor e;
  e.rig.keyboard().typeAhead("123");
  e.rig.keyboard().pressAhead(keys::kLeft);
  e.rig.keyboard().typeAhead("x");
  e.type({});
  EXPECT_EQ(e.shown(), "12x");
}

// Each character tells its own place modulo 10, so a lost, doubled or shifted one makes the
// comparison fail. A text of one repeated character would only show a wrong length.
std::string digits(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

// Starting at the top left, 255 characters take three full rows and 15 cells of the fourth, which
// keeps them above the filler on row 5. The keys come one at a time, so just the last one is
// refused, with one beep.
TEST(FullEntry, The256thCharacterIsRefusedWithABeep) {
  Editor e;
  e.rig.placeCursor(1, 1);
  const std::string typed = digits(256);
  EXPECT_EQ(e.enter({typed.c_str()}), digits(255));
  EXPECT_EQ(e.rig.screen().beeps(), 1);
}

// A run that does not fit is refused whole, with one beep, in every mode: a
// paste cut short would make a different number. An overwriting run has room
// up to the 255th place from the cursor, an inserting one as much as the entry
// lacks of 255, and a tab's blanks are one run.
TEST(FullEntry, ARunThatDoesNotFitIsRefusedWholeInEveryMode) {
  // Each case starts from 250 digits with the cursor behind them, at index 250, and goes just up
  // to or one past the limit of 255.
  struct Case {
    const char* name;
    // Must hold at least one key. It puts the 10 digits still pending into the entry, so that the
    // burst becomes a run of its own. Without it, "abcdef" would join them to a run of 16, and 240
    // + 16 = 256 would refuse the digits too.
    std::vector<KeyPress> afterTyping;  // keys after 250 digits, all typed ahead
    std::string burst;                  // then characters: one run at Enter
    std::string entry;
    int beeps;
  };
  const KeyPress left = keys::kLeft;
  const std::vector<KeyPress> fiveLeft{left, left, left, left, left};
  // Ten times Left goes from 250 to 240, a tab stop. The Tab added at the end covers 240 to 247
  // and leaves the last two digits, "89", in place.
  std::vector<KeyPress> tenLeft = fiveLeft;
  tenLeft.insert(tenLeft.end(), fiveLeft.begin(), fiveLeft.end());
  tenLeft.push_back(keys::kTab);
  // Overwriting from 245, 11 characters would end at 256 and are refused, while 10 end at 255 and
  // lengthen the entry by 5. Inserting counts from the length instead: 250 + 6 is too many
  // wherever the cursor stands. A Tab at 250 or 248 aims at the stop 256, so it is refused as
  // well.
  const Case cases[] = {
      {"overwrite at 245, one too many", fiveLeft, "abcdefghijk", digits(250), 1},
      {"overwrite at 245, ending at 255", fiveLeft, "abcdefghij", digits(245) + "abcdefghij", 0},
      {"overwrite at the end, six", {keys::kEnd}, "abcdef", digits(250), 1},
      {"overwrite at the end, five", {keys::kEnd}, "abcde", digits(250) + "abcde", 0},
      {"insert at 0, one too many", {keys::kHome, keys::kInsert}, "abcdef", digits(250), 1},
      {"insert at 0, making 255", {keys::kHome, keys::kInsert}, "abcde", "abcde" + digits(250), 0},
      {"tab at 250 wants 6 blanks", {keys::kTab}, "", digits(250), 1},
      {"tab at 250 in insert mode", {keys::kInsert, keys::kTab}, "", digits(250), 1},
      {"tab at 248 wants 8 blanks", {left, left, keys::kTab}, "", digits(250), 1},
      {"tab at 240 over eight", tenLeft, "", digits(240) + "        " + digits(250).substr(248), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    e.rig.placeCursor(1, 1);
    e.rig.keyboard().typeAhead(digits(250));  // 15 runs of 16, 10 left pending
    for (const KeyPress& k : c.afterTyping) e.rig.keyboard().pressAhead(k);
    e.rig.keyboard().typeAhead(c.burst);
    // Enter is typed ahead like the rest, so the burst is still pending when it is read and goes
    // in, or is refused, as one run.
    e.rig.keyboard().pressAhead(keys::kEnter);
    EXPECT_EQ(e.rig.lineInput().readEntryLine(), c.entry);
    EXPECT_EQ(e.rig.screen().beeps(), c.beeps);
  }
}

// A paste of 48 nines after 240 characters: no part of it is kept, so no
// other number is made of it, and what was typed before stays whole.
TEST(FullEntry, APasteThatDoesNotFitLeavesTheEntryAsItWas) {
  Editor e;
  e.rig.placeCursor(1, 1);
  // The length is a multiple of 16, so nothing is pending when the nines begin and no run mixes
  // blanks with nines. Blanks inside a number are skipped when it is read, so nines kept after the
  // 2 would change its value.
  const std::string typed = "2" + std::string(239, ' ');  // 15 runs of 16
  e.rig.keyboard().typeAhead(typed);
  e.rig.keyboard().typeAhead(std::string(48, '9'));
  e.rig.keyboard().pressAhead(keys::kEnter);
  EXPECT_EQ(e.rig.lineInput().readEntryLine(), typed);
  // 48 nines are three runs of 16. The entry has 15 places left, so each run is one too long and
  // beeps once.
  EXPECT_EQ(e.rig.screen().beeps(), 3) << "each run of the paste that does not fit";
}

// Both the x and the Tab's blanks need room that an entry of 255 lacks, so there are two beeps.
// Nothing is pushed out at the end to make room.
TEST(FullEntry, InsertingIntoAFullEntryIsRefused) {
  Editor e;
  e.rig.placeCursor(1, 1);
  const std::string typed = digits(255);
  EXPECT_EQ(e.enter({typed.c_str(), keys::kHome, keys::kInsert, "x", keys::kTab}), digits(255));
  EXPECT_EQ(e.rig.screen().beeps(), 2);
}

// The limit is on the length, not on typing: replacing the first character adds nothing, so a full
// entry can still be corrected.
TEST(FullEntry, OverwritingInsideAFullEntryIsAccepted) {
  Editor e;
  e.rig.placeCursor(1, 1);
  const std::string typed = digits(255);
  EXPECT_EQ(e.enter({typed.c_str(), keys::kHome, "x"}), "x" + digits(255).substr(1));
  EXPECT_EQ(e.rig.screen().beeps(), 0);
}

// The right edge: the visible cursor never stays beyond column 80.
TEST(RightEdge, AnEntryFillingTheRowPutsTheCursorOnTheNextOne) {
  // The a goes to column 79 and the b to column 80. The next cell would be column 81, so the
  // waiting cursor is shown at the start of row 6.
  ConsoleRig rig;
  rig.placeCursor(5, 79);
  rig.keyboard().pressKeys({keys::character('a'), keys::character('b')});
  EXPECT_THROW(rig.lineInput().readEntryLine(), platform::WaitForever);
  EXPECT_EQ(rig.screen().cursorRow(), 6);
  EXPECT_EQ(rig.screen().cursorColumn(), 1);
  EXPECT_EQ(rig.row(5).substr(78), "ab");
}

// Column 81 is how a prompt that filled its row leaves the cursor. No key is pressed: the move to
// the next row must happen before the first wait. Row 24 is the last of the scrolling window, so
// the text moves up one row and row 25 stays empty.
TEST(RightEdge, AnEntryStartingOnAFullRowStartsOnTheNext) {
  ConsoleRig rig;
  rig.screen().preset(24, 1, "prompt");
  rig.placeCursor(24, 81);
  EXPECT_THROW(rig.lineInput().readEntryLine(), platform::WaitForever);
  EXPECT_EQ(rig.cursor(), "24,1");
  EXPECT_EQ(rig.row(23), "prompt") << "the window scrolled";
  EXPECT_EQ(rig.row(25), "");
}

// Columns 75 to 80 hold six characters and the 7 is alone on row 6, with the cursor at column 2.
// The first Left goes to column 1, the second back over the edge to column 80 of row 5.
TEST(RightEdge, LeftFromTheStartOfTheSecondRowGoesToColumn80) {
  ConsoleRig rig;
  rig.placeCursor(5, 75);
  rig.keyboard().pressKeys({keys::character('1'), keys::character('2'), keys::character('3'),
                            keys::character('4'), keys::character('5'), keys::character('6'),
                            keys::character('7'), keys::kLeft, keys::kLeft});
  EXPECT_THROW(rig.lineInput().readEntryLine(), platform::WaitForever);
  EXPECT_EQ(rig.row(5).substr(74), "123456");
  EXPECT_EQ(rig.row(6), "7");
  EXPECT_EQ(rig.cursor(), "5,80");
}

// The first Backspace removes the 7 from row 6, the second the 6 from column 80 of the row above.
// The cursor has to follow to that row, and both old cells must be blanked.
TEST(RightEdge, BackspaceOverTheRowBoundary) {
  ConsoleRig rig;
  rig.placeCursor(5, 75);
  rig.keyboard().pressKeys({keys::character('1'), keys::character('2'), keys::character('3'),
                            keys::character('4'), keys::character('5'), keys::character('6'),
                            keys::character('7'), keys::kBackspace, keys::kBackspace});
  EXPECT_THROW(rig.lineInput().readEntryLine(), platform::WaitForever);
  EXPECT_EQ(rig.row(5).substr(74), "12345");
  EXPECT_EQ(rig.row(6), "");
  EXPECT_EQ(rig.cursor(), "5,80");
}

// The abcd fills columns 76 to 79, so inserting the x makes the text end exactly at column 80.
// Redrawing the tail leaves the position past the edge, and from there the cursor has to return to
// column 77.
TEST(RightEdge, InsertingUpToTheEdgeStepsBackFromTheFullRow) {
  ConsoleRig rig;
  // Marks the next row, so that any blank or scroll caused by the full row would show.
  rig.screen().preset(6, 1, "zzz");
  rig.placeCursor(5, 76);
  rig.keyboard().pressKeys({keys::character('a'), keys::character('b'), keys::character('c'),
                            keys::character('d'), keys::kHome, keys::kInsert,
                            keys::character('x')});
  EXPECT_THROW(rig.lineInput().readEntryLine(), platform::WaitForever);
  EXPECT_EQ(rig.row(5).substr(75), "xabcd");
  EXPECT_EQ(rig.row(6), "zzz") << "stepping back from the full row writes nothing";
  EXPECT_EQ(rig.cursor(), "5,77");
}

// Six characters fit on row 5 and "78" wraps to row 6. After Home the cursor is at column 75 and
// Enter leaves it there, so whatever is printed next starts over the entry and not behind it.
TEST(Enter, TheCursorGoesBackToWhereEnterWasPressed) {
  ConsoleRig rig;
  rig.placeCursor(5, 75);
  rig.keyboard().pressKeys({keys::character('1'), keys::character('2'), keys::character('3'),
                            keys::character('4'), keys::character('5'), keys::character('6'),
                            keys::character('7'), keys::character('8'), keys::kHome, keys::kEnter});
  EXPECT_EQ(rig.lineInput().readEntryLine(), "12345678");
  EXPECT_EQ(rig.cursor(), "5,75");
  EXPECT_EQ(rig.row(6), "78");
  EXPECT_EQ(rig.screen().cursorSetting(), CursorSetting::hidden);
}

// The keys make 123, then Left and Backspace remove the 2, which leaves 13. The printer cannot
// take back what it has printed, so it must get the finished text only, not the keys or the
// redraws on the way.
TEST(Enter, ThePrinterEchoGetsTheWholeEntryOnceAtEnter) {
  ConsoleRig rig;
  rig.console().togglePrinterEcho();
  rig.placeCursor(5, 39);
  rig.keyboard().pressKeys({keys::character('1'), keys::character('2'), keys::character('3'),
                            keys::kLeft, keys::kBackspace, keys::kHome, keys::kEnter});
  EXPECT_EQ(rig.lineInput().readEntryLine(), "13");
  EXPECT_EQ(rig.machine.printer.current(), "13");
  EXPECT_EQ(rig.row(5).substr(38), "13");
  EXPECT_EQ(rig.cursor(), "5,39");
}

}  // namespace
}  // namespace vornellumbrik::test

namespace vornellumbrik::test {
namespace {

// Here the row is already full before the insert: abcde ends at column 80. The x pushes the e over
// the edge to the first cell of row 6, while the cursor stays on row 5, right after the x.
TEST(RightEdge, InsertingPushesTheTailOntoTheNextRow) {
  ConsoleRig rig;
  rig.placeCursor(5, 76);
  // clang-format off
  for (char c : std::string("abcde")) rig.keyboard().pressKey(platform::keys::character(static_cast<std::uint8_t>(c)));
  rig.keyboard().pressKeys({platform::keys::kHome, platform::keys::kInsert, platform::keys::character('x')});
  // clang-format on
  EXPECT_THROW(rig.lineInput().readEntryLine(), platform::WaitForever);
  EXPECT_EQ(rig.row(5).substr(75), "xabcd");
  EXPECT_EQ(rig.row(6), "e");
  EXPECT_EQ(rig.cursor(), "5,77");
}

}  // namespace
}  // namespace vornellumbrik::test

namespace vornellumbrik::test {
namespace {

TEST(FortyColumns, TheEntryWrapsAtColumn40AndStepsBackOverIt) {
  // A screen 40 columns wide and 25 rows high. The edge must come from this width and not from a
  // fixed 80.
  ConsoleRig rig(platform::ScreenInfo{true, false, true, 40, 25, 1, 1});
  rig.placeCursor(3, 38);
  for (char c : std::string("12345"))
    rig.keyboard().pressKey(platform::keys::character(static_cast<std::uint8_t>(c)));
  // Home starts from row 4, behind the 5, and has to step back over the edge at column 40 to reach
  // column 38 of row 3, where the entry began.
  rig.keyboard().pressKeys({platform::keys::kHome, platform::keys::kEnter});
  EXPECT_EQ(rig.lineInput().readEntryLine(), "12345");
  // Columns 38 to 40 take three characters, and the other two wrap to row 4.
  EXPECT_EQ(rig.row(3).substr(37), "123");
  EXPECT_EQ(rig.row(4), "45");
  EXPECT_EQ(rig.cursor(), "3,38");
}

}  // namespace
}  // namespace vornellumbrik::test
