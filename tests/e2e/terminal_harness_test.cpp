// The pseudo-terminal harness itself, driven with the shell: what it reads back
// from the emulated screen, the queries it answers, resizing, signals, exit
// status and terminal modes. Also the shortest example of its use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A shell script; `sleep` keeps the program alive while the test reads.
std::vector<std::string> sh(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

TEST(PtyHarness, ReadsTextColoursAndAttributesOfCells) {
  // The doubled backslashes leave the octal escapes for the shell's printf to decode. The last
  // three bytes are the UTF-8 form of ☺, which takes one cell.
  PtyTerminal term(
      sh("printf '\\033[2;3H\\033[1;31mA\\033[0;93;44mB\\033[5mC\\033[0m\\342\\230\\272'; "
         "sleep 5"));
  ASSERT_TRUE(term.waitForText("ABC"));
  EXPECT_EQ(term.rowText(2), "  ABC☺");
  // Red is 1, and -1 stands for a background that was never set.
  EXPECT_EQ(term.cellStyle(2, 3), (CellStyle{1, -1, false, true, false}));
  // The leading 0 drops the bold of A. Bright colours follow the eight plain ones, so 93 becomes 3
  // + 8 = 11.
  EXPECT_EQ(term.cellStyle(2, 4), (CellStyle{11, 4, false, false, false}));
  EXPECT_EQ(term.cellStyle(2, 5), (CellStyle{11, 4, true, false, false}));
  EXPECT_EQ(term.cellStyle(2, 6), CellStyle{});
  EXPECT_EQ(term.cellByte(2, 6), 0x01);  // the picture of 01h
  EXPECT_EQ(term.cellByte(2, 1), 0x20);
  EXPECT_EQ(term.cursor().row, 2);
  EXPECT_EQ(term.cursor().column, 7);
}

TEST(PtyHarness, DirectColourCellsAreNamedByTheStandardPalette) {
  PtyTerminal term(sh("printf '\\033[38;2;170;85;0;48;2;85;255;255mX\\033[38;2;1;2;3mY'; sleep 5"));
  ASSERT_TRUE(term.waitForText("XY"));
  // These RGB values are the PC's brown and light cyan, numbers 6 and 11 in its palette order.
  EXPECT_EQ(term.cellStyle(1, 1).foreground, 6);
  EXPECT_EQ(term.cellStyle(1, 1).background, 11);
  // 1, 2, 3 is no palette colour, and its -2 stays distinct from the -1 of an unset colour.
  EXPECT_EQ(term.cellStyle(1, 2).foreground, -2);
}

TEST(PtyHarness, TracksCursorVisibilityAndShape) {
  // The sequence with 4 asks for a steady underline, hence no blinking below. The text follows
  // both sequences, so seeing it means they were sent.
  PtyTerminal term(sh("printf '\\033[?25l\\033[4 qready'; sleep 5"));
  ASSERT_TRUE(term.waitForText("ready"));
  term.settle();
  EXPECT_FALSE(term.cursor().visible);
  EXPECT_EQ(term.cursor().look, CursorLook::underline);
  EXPECT_FALSE(term.cursor().blinking);
}

// Reads the terminal's reply up to its final byte `last`, shown in hex.
std::string replyScript(const std::string& query, char last) {
  // Raw mode hands over the reply without waiting for a newline, and -echo keeps it off the
  // screen. dd takes one byte at a time until `last`, so an earlier reply with another final byte
  // is collected too. od then prints ESC as 033, tr removes the padding, and the bar tells the
  // test that the dump is complete.
  return "stty raw -echo; printf '" + query +
         "'; s=''; while :; do c=$(dd bs=1 count=1 2>/dev/null); s=\"$s$c\"; "
         "[ \"$c\" = " +
         std::string(1, last) +
         " ] && break; done; stty sane; printf '%s' \"$s\" | od -An -c | tr -d ' \\n'; "
         "echo '|'; sleep 5";
}

TEST(PtyHarness, AnswersTheCursorReport) {
  PtyTerminal term(sh(replyScript("\\033[3;5H\\033[6n", 'R')));
  ASSERT_TRUE(term.waitForText("|"));
  EXPECT_THAT(term.screenText(), ::testing::HasSubstr("033[3;5R|"));
}

TEST(PtyHarness, AnswersTheKeyboardProtocolQueryOnlyWhenAsked) {
  struct Case {
    bool kitty;
    const char* reply;
  };
  for (const Case& c : {Case{true, "033[?0u033[?1;2c|"}, Case{false, "033[?1;2c|"}}) {
    // The second query, for device attributes, is answered in both cases. Its final c ends the
    // read loop even when the keyboard query gets no reply.
    PtyTerminal term(sh(replyScript("\\033[?u\\033[c", 'c')), {.kittyKeyboard = c.kitty});
    ASSERT_TRUE(term.waitForText("|")) << term.screenText();
    EXPECT_THAT(term.screenText(), ::testing::HasSubstr(c.reply)) << "kitty " << c.kitty;
  }
}

TEST(PtyHarness, KeepsTheStackOfKeyboardProtocolFlags) {
  // Each letter is printed after its push or pop, so it marks that state as reached. The reads
  // hold the script there until the test has looked at the stack.
  PtyTerminal term(sh("printf '\\033[>1u\\033[>31uA'; read x; printf '\\033[<uB'; read x; "
                      "printf '\\033[<uC'; sleep 5"),
                   {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("A"));
  // The oldest entry comes first, so the pop before B removes 31 and leaves 1.
  EXPECT_THAT(term.keyboardFlagStack(), ElementsAre(1, 31));
  term.send("\r");
  ASSERT_TRUE(term.waitForText("B"));
  EXPECT_THAT(term.keyboardFlagStack(), ElementsAre(1));
  term.send("\r");
  ASSERT_TRUE(term.waitForText("C"));
  EXPECT_THAT(term.keyboardFlagStack(), IsEmpty());
}

TEST(PtyHarness, ResizeReachesTheProgram) {
  // The read keeps the second stty from running until the new size is set. stty prints rows before
  // columns.
  PtyTerminal term(sh("stty size; read x; stty size; sleep 5"), {.rows = 24, .columns = 80});
  ASSERT_TRUE(term.waitForText("24 80"));
  term.resize(30, 100);
  term.send("\r");
  ASSERT_TRUE(term.waitForText("30 100"));
  EXPECT_EQ(term.rows(), 30);
  EXPECT_EQ(term.columns(), 100);
}

TEST(PtyHarness, ExitStatusSignalsAndBells) {
  {
    PtyTerminal term(sh("printf '\\a\\a'; exit 3"));
    EXPECT_EQ(term.waitForExit(), 3);
    EXPECT_EQ(term.bells(), 2);
  }
  {
    PtyTerminal term(sh("echo up; sleep 5"));
    ASSERT_TRUE(term.waitForText("up"));
    term.signal(SIGTERM);
    // A death by signal is reported as the shell does it: SIGTERM is 15, so the status is 143.
    EXPECT_EQ(term.waitForExit(), 128 + SIGTERM);
  }
}

TEST(PtyHarness, SeesTerminalModesAProgramLeavesBehind) {
  PtyTerminal term(sh("echo start; read x; stty raw -echo; echo changed; sleep 5"));
  ASSERT_TRUE(term.waitForText("start"));
  // The script is blocked in read here, so this snapshot is taken before stty changes anything.
  const std::string before = term.terminalModes();
  term.send("\r");
  ASSERT_TRUE(term.waitForText("changed"));
  EXPECT_NE(term.terminalModes(), before);
}

}  // namespace
}  // namespace vornellumbrik::test
