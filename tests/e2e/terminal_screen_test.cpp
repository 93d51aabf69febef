// The real platform on a terminal, through the input probe in a
// pseudo-terminal read by libvterm: what the user sees while typing, the keys
// as terminals send them, resizing, stopping and continuing, a small terminal,
// the terminal handed back at the end, and the same program with redirected
// streams.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

using ::testing::HasSubstr;

const std::string kProbe = std::string(VORNELLUMBRIK_TEST_PROGRAMS) + "/input_probe";

// The probe asking for `entries` numbers (none: until stopped).
std::vector<std::string> probe(int entries = -1) {
  if (entries < 0) return {kProbe};
  return {kProbe, std::to_string(entries)};
}

// A key in the progressive keyboard protocol, pressed and released.
std::string kittyKey(int code, int modifiers = 1) {
  const std::string m = std::to_string(modifiers);
  return "\x1b[" + std::to_string(code) + (modifiers == 1 ? "" : ";" + m) + "u\x1b[" +
         std::to_string(code) + ";" + m + ":3u";
}
std::string kittyText(std::string_view text) {
  std::string keys;
  for (char c : text) keys += kittyKey(static_cast<unsigned char>(c));
  return keys;
}

TEST(TerminalScreen, TypingShowsTheEntryInItsColoursWithTheCursorAfterIt) {
  PtyTerminal term(probe());
  ASSERT_TRUE(term.waitForText("Value? ")) << term.screenText();
  term.send("12");
  ASSERT_TRUE(term.waitForText("Value? 12"));
  term.settle();
  EXPECT_TRUE(term.waitForRow(1, "blinking")) << term.screenText();
  EXPECT_EQ(term.rowText(2), "Value? 12");
  // Blinking yellow on blue (the blink drawn by the program, never asked of
  // the terminal), then yellow on blue.
  const CellStyle title = term.cellStyle(1, 1);
  EXPECT_EQ(pcColour(title.foreground), 14);
  EXPECT_EQ(pcColour(title.background), 1);
  EXPECT_FALSE(title.blink);
  for (int column : {1, 8, 9}) {
    const CellStyle s = term.cellStyle(2, column);
    EXPECT_EQ(pcColour(s.foreground), 14) << column;
    EXPECT_EQ(pcColour(s.background), 1) << column;
    EXPECT_FALSE(s.blink) << column;
  }
  // The rest of the screen was cleared in light grey on black.
  EXPECT_EQ(pcColour(term.cellStyle(10, 40).background), 0);
  EXPECT_EQ(pcColour(term.cellStyle(25, 80).foreground), 7);

  CursorState cursor = term.cursor();
  EXPECT_EQ(cursor.row, 2);
  EXPECT_EQ(cursor.column, 10);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.look, CursorLook::underline);

  term.send("\x1b[2~");  // Ins: the insert shape
  EXPECT_TRUE(term.waitUntil([&] { return term.cursor().look == CursorLook::block; }));

  // One more character costs the terminal only that character.
  term.send("\x1b[2~");
  ASSERT_TRUE(term.waitUntil([&] { return term.cursor().look == CursorLook::underline; }));
  term.settle();
  // Right after a turn of the blink, so that the next turn comes long after
  // the echo (a quarter of a second).
  const bool shown = term.rowText(1) == "blinking";
  ASSERT_TRUE(term.waitUntil([&] { return (term.rowText(1) == "blinking") != shown; }, 2s));
  const std::size_t before = term.output().size();
  term.send("3");
  ASSERT_TRUE(term.waitForText("Value? 123"));
  EXPECT_EQ(term.output().substr(before), "3");
}

struct KeysCase {
  const char* name;
  std::string keys;  // typed into an empty entry, before Enter
  const char* value;
};

class EditingKeys : public ::testing::TestWithParam<std::tuple<KeysCase, bool>> {};

TEST_P(EditingKeys, GiveTheEntryTheyShould) {
  const auto& [c, kitty] = GetParam();
  PtyTerminal term(probe(1), {.kittyKeyboard = kitty});
  ASSERT_TRUE(term.waitForText("Value? "));
  term.send(c.keys);
  term.send(kitty ? kittyKey(13) : "\r");
  ASSERT_EQ(term.waitForExit(), 0) << term.screenText();
  EXPECT_EQ(term.rowText(3), std::string(" ") + c.value) << term.screenText();
  EXPECT_THAT(term.keyboardFlagStack(), ::testing::IsEmpty());
}

const KeysCase kLegacyKeys[] = {
    // clang-format off
    {"LeftOverwrites", "12\x1b[D" "3", "13"},
    {"ApplicationModeLeft", "12\x1bOD" "3", "13"},
    {"InsertInserts", "13\x1b[D\x1b[2~" "2", "123"},
    // clang-format on
    {"HomeXterm", "12\x1b[H\x1b[3~", "2"},
    {"HomeVt220", "12\x1b[1~\x1b[3~", "2"},
    {"HomeRxvt", "12\x1b[7~\x1b[3~", "2"},
    // clang-format off
    {"EndAfterHome", "12\x1b[H\x1b[F" "5", "125"},
    {"EndVt220", "12\x1b[H\x1b[4~" "5", "125"},
    // The 9 replaces the 2; the blank inside the number is ignored.
    {"CtrlLeftXterm", "1 2\x1b[1;5D" "9", "19"},
    {"CtrlLeftRxvt", "1 2\x1bOd" "9", "19"},
    // clang-format on
    {"Backspace", "123\x7f", "12"},
    {"FunctionKeysChangeNothing",
     "1\x1bOP\x1b[15~"
     "2",
     "12"},
};

INSTANTIATE_TEST_SUITE_P(Legacy, EditingKeys,
                         ::testing::Combine(::testing::ValuesIn(kLegacyKeys),
                                            ::testing::Values(false)),
                         [](const auto& p) { return std::get<0>(p.param).name; });

const KeysCase kKittyKeys[] = {
    {"Text", kittyText("42"), "42"},
    {"LeftOverwrites", kittyText("12") + "\x1b[D\x1b[1;1:3D" + kittyText("3"), "13"},
    {"InsertInserts", kittyText("13") + "\x1b[D\x1b[2~" + kittyText("2"), "123"},
    {"EscErasesAtOnce", kittyText("123") + kittyKey(27) + kittyText("4"), "4"},
    {"ShiftAndItsRelease", "\x1b[57441u" + kittyText("7") + "\x1b[57441;1:3u", "7"},
};

INSTANTIATE_TEST_SUITE_P(Kitty, EditingKeys,
                         ::testing::Combine(::testing::ValuesIn(kKittyKeys),
                                            ::testing::Values(true)),
                         [](const auto& p) { return std::get<0>(p.param).name; });

TEST(TerminalScreen, ALoneEscErasesTheEntryAfterTheEscapeTimeout) {
  PtyTerminal term(probe(1));
  ASSERT_TRUE(term.waitForText("Value? "));
  term.send("123");
  ASSERT_TRUE(term.waitForText("Value? 123"));
  term.send("\x1b");
  ASSERT_TRUE(term.waitUntil([&] { return term.rowText(2) == "Value?"; }));
  term.send("4\r");
  ASSERT_EQ(term.waitForExit(), 0);
  EXPECT_EQ(term.rowText(3), " 4");
}

TEST(TerminalScreen, TheEndHandsTheTerminalBack) {
  for (bool kitty : {false, true}) {
    SCOPED_TRACE(kitty ? "keyboard protocol" : "legacy keys");
    PtyTerminal term(probe(1), {.kittyKeyboard = kitty});
    ASSERT_TRUE(term.waitForText("Value? "));
    EXPECT_NE(term.terminalModes(), term.initialModes());  // raw while it runs
    if (kitty) {
      EXPECT_TRUE(term.waitUntil([&] { return !term.keyboardFlagStack().empty(); }));
    }
    term.send(kitty ? kittyText("5") + kittyKey(13) : "5\r");
    ASSERT_EQ(term.waitForExit(), 0);
    EXPECT_EQ(term.terminalModes(), term.initialModes());
    EXPECT_THAT(term.keyboardFlagStack(), ::testing::IsEmpty());
    EXPECT_EQ(term.penStyle(), CellStyle{});
    const CursorState cursor = term.cursor();
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.look, CursorLook::block);  // the terminal's own shape
    EXPECT_EQ(cursor.row, 4);                   // where the console left it
    EXPECT_EQ(cursor.column, 1);
    // The screen stays as drawn, and the shell's next lines scroll the whole
    // terminal: no scroll region is left behind.
    EXPECT_EQ(term.rowText(3), " 5");
    term.feedEmulator("\x1b[25;1H\n");
    EXPECT_EQ(term.rowText(1), "Value? 5");
  }
}

// Made lower than the console mid-run, the terminal shows the rows around the
// cursor, so that the question and the entry stay in view while the user goes
// on; grown again, it shows the whole screen, repainted from the shadow.
TEST(TerminalScreen, AResizeShowsTheRowsAroundTheCursorAndThenTheWholeScreen) {
  PtyTerminal term(probe(), {.rows = 25, .columns = 80});
  ASSERT_TRUE(term.waitForText("Value? "));
  for (int i = 1; i <= 8; ++i) {
    term.send(std::to_string(i) + "\r");
    ASSERT_TRUE(term.waitForText(" " + std::to_string(i) + " "));
  }
  ASSERT_TRUE(term.waitUntil([&] { return term.rowText(18) == "Value?"; }));
  // Console rows 8 to 19 on the 12 rows: the question second from the bottom.
  term.resize(12, 60);
  ASSERT_TRUE(term.waitForRow(11, "Value?")) << term.screenText();
  EXPECT_EQ(term.rowText(1), "Value? 4");
  EXPECT_EQ(term.rowText(10), " 8");
  EXPECT_EQ(term.cursor().row, 11);
  EXPECT_EQ(term.cursor().column, 8);
  term.send("77");
  ASSERT_TRUE(term.waitForRow(11, "Value? 77")) << term.screenText();
  // The next question lies below the band: the band follows it.
  term.send("\r");
  ASSERT_TRUE(term.waitUntil([&] { return term.rowText(11) == "Value?"; })) << term.screenText();
  EXPECT_EQ(term.rowText(10), " 77");
  EXPECT_EQ(term.cursor().row, 11);
  // Growing again brings back the whole screen, and typing goes on where it was.
  term.resize(25, 80);
  ASSERT_TRUE(term.waitForRow(1, "blinking")) << term.screenText();
  EXPECT_EQ(term.rowText(2), "Value? 1");
  EXPECT_EQ(term.rowText(18), "Value? 77");
  EXPECT_EQ(term.rowText(20), "Value?");
  term.send("5");
  ASSERT_TRUE(term.waitForRow(20, "Value? 5"));
  EXPECT_EQ(term.cursor().row, 20);
  EXPECT_EQ(term.cursor().column, 9);
  EXPECT_TRUE(term.cursor().visible);
}

TEST(TerminalScreen, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  PtyTerminal term(probe(1), {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("Value? "));
  term.send(kittyText("8"));
  ASSERT_TRUE(term.waitForText("Value? 8"));
  term.signal(SIGTSTP);
  ASSERT_TRUE(term.waitUntil([&] { return term.terminalModes() == term.initialModes(); }));
  EXPECT_TRUE(term.waitUntil([&] { return term.keyboardFlagStack().empty(); }));
  EXPECT_TRUE(term.cursor().visible);
  EXPECT_EQ(term.penStyle(), CellStyle{});
  ASSERT_TRUE(term.waitUntil([&] { return term.stopped(); }));
  term.feedEmulator("\x1b[2J\x1b[Hshell$ fg");  // the shell had the terminal meanwhile
  term.signal(SIGCONT);
  ASSERT_TRUE(term.waitForText("Value? 8")) << term.screenText();
  EXPECT_TRUE(term.waitForRow(1, "blinking")) << term.screenText();
  EXPECT_TRUE(term.waitUntil([&] { return term.terminalModes() != term.initialModes(); }));
  term.send(kittyText("9") + kittyKey(13));
  ASSERT_EQ(term.waitForExit(), 0);
  EXPECT_EQ(term.rowText(3), " 89");
}

TEST(TerminalScreen, SignalsBreakOrEndTheRunAndTheTerminalComesBack) {
  {
    SCOPED_TRACE("SIGINT is Ctrl+Break");
    PtyTerminal term(probe());
    ASSERT_TRUE(term.waitForText("Value? "));
    term.send("12");
    ASSERT_TRUE(term.waitForText("Value? 12"));
    term.signal(SIGINT);
    ASSERT_TRUE(term.waitForText("Value? 12*Break*")) << term.screenText();
    ASSERT_TRUE(term.waitForText("Hit any key to return to system"));
    // Keys typed during the short pause before the wait are discarded: type
    // until one is taken.
    std::optional<int> status;
    for (int i = 0; i < 20 && !status; ++i) {
      term.send("x");
      status = term.waitForExit(250ms);
    }
    EXPECT_EQ(status, 130);
    EXPECT_EQ(term.terminalModes(), term.initialModes());
  }
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    PtyTerminal term(probe(), {.kittyKeyboard = true});
    ASSERT_TRUE(term.waitForText("Value? "));
    term.signal(signal);
    EXPECT_EQ(term.waitForExit(), 128 + signal);
    EXPECT_EQ(term.terminalModes(), term.initialModes());
    EXPECT_THAT(term.keyboardFlagStack(), ::testing::IsEmpty());
    EXPECT_TRUE(term.cursor().visible);
    EXPECT_EQ(term.penStyle(), CellStyle{});
  }
}

TEST(TerminalScreen, ATooSmallTerminalIsRefusedBeforeAnythingIsDrawn) {
  struct Case {
    int rows, columns;
  };
  for (const Case& c : {Case{25, 39}, Case{9, 80}}) {
    PtyTerminal term(probe(1), {.rows = c.rows, .columns = c.columns});
    EXPECT_EQ(term.waitForExit(), 2);
    EXPECT_EQ(term.terminalModes(), term.initialModes());
    // Only the one line, and no escape sequence at all.
    EXPECT_THAT(term.output(), HasSubstr("at least 40 columns and 10 rows are needed\r\n"));
    EXPECT_THAT(term.rowText(1), ::testing::StartsWith("input_probe: the terminal has"));
    EXPECT_EQ(term.output().find('\x1b'), std::string::npos);
  }
}

TEST(TerminalScreen, ATerminalOf24RowsHasTheKeyLineOnItsLastRow) {
  PtyTerminal term(probe(), {.rows = 24, .columns = 80});
  ASSERT_TRUE(term.waitForText("Value? "));
  term.send("\x14");  // Ctrl+T: the function-key labels
  ASSERT_TRUE(term.waitUntil([&] { return term.rowText(24).starts_with("1       2"); }))
      << term.screenText();
  for (int i = 0; i < 30; ++i) term.send("1\r");
  ASSERT_TRUE(term.waitUntil([&] { return term.rowText(23) == "Value?"; }));
  EXPECT_TRUE(term.rowText(24).starts_with("1       2       3"));
}

// Whatever the terminal says of itself, the program draws the blink: the
// terminal is never asked to blink, and the blinking cells go blank and come
// back while the rest stays.
TEST(TerminalScreen, BlinksItselfInEveryTerminal) {
  for (const char* type : {"xterm-256color", "dumb", "xterm-kitty", "linux"}) {
    SCOPED_TRACE(type);
    PtyTerminal term(probe(), {.term = type});
    ASSERT_TRUE(term.waitForText("Value? "));
    ASSERT_TRUE(term.waitForRow(1, "blinking")) << term.screenText();
    EXPECT_FALSE(term.cellStyle(1, 1).blink);
    ASSERT_TRUE(term.waitUntil([&] { return term.rowText(1).empty(); }, 3s));
    EXPECT_EQ(term.rowText(2), "Value?");  // only the blinking cells went
    ASSERT_TRUE(term.waitForRow(1, "blinking", 3s));
    // The blink leaves the cursor where the entry is.
    EXPECT_EQ(term.cursor().row, 2);
    EXPECT_EQ(term.cursor().column, 8);
    EXPECT_EQ(term.output().find("\x1b[5m"), std::string::npos);
    EXPECT_EQ(term.output().find(";5m"), std::string::npos);
  }
}

TEST(TerminalScreen, RedirectedStreamsCarryTheExactBytesAndLeaveTheTerminalAlone) {
  const std::string dir = ::testing::TempDir();
  const std::string in = dir + "/probe_in.txt";
  const std::string out = dir + "/probe_out.txt";
  {
    std::ofstream f(in, std::ios::binary);
    f << "12\r\n1e40\n-3.5\r\n";
  }
  PtyTerminal term({"/bin/sh", "-c", kProbe + " 2 < " + in + " > " + out});
  EXPECT_EQ(term.waitForExit(), 0);
  std::ifstream f(out, std::ios::binary);
  std::stringstream got;
  got << f.rdbuf();
  EXPECT_EQ(got.str(),
            "blinking\r\n"
            "Value? 12\r\n 12 \r\n"
            "Value? 1e40\r\n\r\nOverflow\r\nRedo from start\r\n"
            "Value? -3.5\r\n-3.5 \r\n");
  EXPECT_EQ(term.output(), "");  // the batch run never touched the terminal
  EXPECT_EQ(term.terminalModes(), term.initialModes());
}

TEST(TerminalScreen, OnlyOutputRedirectedDrawsTheEchoOnTheTerminal) {
  const std::string out = ::testing::TempDir() + "/probe_echo.txt";
  PtyTerminal term({"/bin/sh", "-c", kProbe + " 1 > " + out});
  ASSERT_TRUE(term.waitUntil([&] { return term.output().find("\x1b[") != std::string::npos; }));
  term.send("34");
  ASSERT_TRUE(term.waitForText("34"));
  term.send("\r");
  EXPECT_EQ(term.waitForExit(), 0);
  std::ifstream f(out, std::ios::binary);
  std::stringstream got;
  got << f.rdbuf();
  EXPECT_EQ(got.str(), "blinking\r\nValue? 34\r\n 34 \r\n");
  EXPECT_EQ(term.terminalModes(), term.initialModes());
}

TEST(TerminalScreen, AClosedStandardOutputEndsTheRunAndGivesTheTerminalBack) {
  PtyTerminal term({"/bin/bash", "-c", kProbe + " | head -c 3 > /dev/null; exit ${PIPESTATUS[0]}"});
  ASSERT_TRUE(term.waitUntil([&] { return term.output().find("\x1b[") != std::string::npos; }));
  // Each answer goes to the closed pipe; the first write that fails ends it.
  std::optional<int> status;
  for (int i = 0; i < 20 && !status; ++i) {
    term.send("1\r");
    status = term.waitForExit(250ms);
  }
  EXPECT_EQ(status, 128 + SIGPIPE);  // the status of the stop for a closed output
  EXPECT_EQ(term.terminalModes(), term.initialModes());
  EXPECT_TRUE(term.cursor().visible);
  EXPECT_EQ(term.penStyle(), CellStyle{});
}

TEST(TerminalScreen, WithOnlyInputRedirectedTheScreenIsStillTheTerminal) {
  const std::string in = ::testing::TempDir() + "/probe_answers.txt";
  {
    std::ofstream f(in, std::ios::binary);
    f << "12\r\n-7\r\n";
  }
  PtyTerminal term({"/bin/sh", "-c", kProbe + " 2 < " + in});
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_EQ(term.rowText(1), "blinking");
  EXPECT_EQ(term.rowText(2), "Value? 12");
  EXPECT_EQ(term.rowText(3), " 12");
  EXPECT_EQ(term.rowText(4), "Value? -7");
  EXPECT_EQ(term.rowText(5), "-7");
  EXPECT_EQ(pcColour(term.cellStyle(2, 8).foreground), 14);
  EXPECT_EQ(term.terminalModes(), term.initialModes());
}

}  // namespace
}  // namespace vornellumbrik::test
