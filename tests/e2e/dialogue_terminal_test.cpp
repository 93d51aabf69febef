// The calculator in a real terminal: a pseudo-terminal of 80 x 25 read through
// libvterm. What the user sees after each answer: the rows, their colours and
// blinking, and the bottom row left alone.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/golden_screen.h"
#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

// The PC colour numbers of the dialogue as the terminal's palette indices: a
// terminal without direct colour gets the 16 colours as SGR 30-37 and 90-97,
// whose order (red before blue) differs from the PC's (blue before red).
const int kRed = terminalColour(4);
const int kMagenta = terminalColour(5);
const int kLightBlue = terminalColour(9);
const int kYellow = terminalColour(14);

class DialogueTerminal : public ::testing::Test {
 protected:
  // Every non-blank cell of the row shows `foreground`. A blinking row is
  // blinked by the program: its text goes blank and comes back, and the
  // terminal is never asked to blink.
  ::testing::AssertionResult rowColour(int row, int foreground, bool blinking = false) {
    if (blinking) {
      if (!term.waitUntil([&] { return !term.rowText(row).empty(); }, 2s)) {
        return ::testing::AssertionFailure() << "row " << row << " is blank";
      }
      const std::string shown = term.rowText(row);
      if (!term.waitUntil([&] { return term.rowText(row).empty(); }, 2s) ||
          !term.waitForRow(row, shown, 2s)) {
        return ::testing::AssertionFailure() << "row " << row << " does not blink\n"
                                             << term.screenText();
      }
    }
    int inked = 0;
    for (int column = 1; column <= term.columns(); ++column) {
      if (term.cellText(row, column) == " ") continue;
      ++inked;
      const CellStyle style = term.cellStyle(row, column);
      if (style.foreground != foreground || style.blink) {
        return ::testing::AssertionFailure()
               << "row " << row << " column " << column << ": colour " << style.foreground
               << (style.blink ? " blinking" : "") << "\n"
               << term.screenText();
      }
    }
    if (inked == 0) return ::testing::AssertionFailure() << "row " << row << " is blank";
    return ::testing::AssertionSuccess();
  }

  // A row of the golden screen, in its colour and blinking as it does.
  ::testing::AssertionResult rowColour(int row, const GoldenScreen& golden) {
    return rowColour(row, terminalColour(golden.rowAttribute(row) & 0x0F), golden.blinks(row));
  }

  // Types an answer and waits for the next question to appear.
  void answer(const std::string& keys, const std::string& next) {
    term.send(keys);
    ASSERT_TRUE(term.waitForText(next)) << term.screenText();
    term.settle();
  }

  PtyTerminal term{{VORNELLUMBRIK_BINARY}};
};

// The worked example, answered as a user types it: at the title its first
// rows, at the closing prompt every row of the golden screen with its colour
// (the blinking ones blinked by the program), the key line never written,
// and the cursor after the prompt.
TEST_F(DialogueTerminal, WorkedExampleRowsAndColours) {
  const GoldenScreen& golden = GoldenScreen::workedExample();
  ASSERT_TRUE(term.waitForText("Нажмите ENTER для продолжения")) << term.screenText();
  term.settle();
  EXPECT_EQ(term.rowText(1), golden.rowText(1));
  EXPECT_EQ(term.rowText(2), golden.rowText(2));
  EXPECT_TRUE(term.waitForRow(3, golden.rowText(3))) << term.screenText();
  for (int row = 1; row <= 3; ++row) EXPECT_TRUE(rowColour(row, golden));

  // Each answer once the question before it stands on the screen: the next
  // question is on a row further down, the cursor after it (the closing
  // prompt last).
  const std::vector<std::string>& answers = golden.answers();
  int asked = 3;
  for (std::size_t i = 0; i + 1 < answers.size(); ++i) {
    term.send(answers[i] + "\r");
    const bool closing = i + 2 == answers.size();
    ASSERT_TRUE(term.waitUntil([&] {
      const int row = term.cursor().row;
      if (row <= asked ||
          (closing ? row != golden.cursor().row : !term.rowText(row).ends_with("?"))) {
        return false;
      }
      asked = row;
      return true;
    })) << "after the answer "
        << i << "\n"
        << term.screenText();
  }
  const int rows = static_cast<int>(golden.rows().size());
  for (int row = 1; row <= rows; ++row) {
    EXPECT_TRUE(term.waitForRow(row, golden.rowText(row))) << "row " << row << "\n"
                                                           << term.screenText();
    EXPECT_TRUE(rowColour(row, golden));
  }
  for (int row = rows + 1; row <= 25; ++row) EXPECT_EQ(term.rowText(row), "") << "row " << row;
  EXPECT_EQ(term.cursor().row, golden.cursor().row);
  EXPECT_EQ(term.cursor().column, golden.cursor().column);
  EXPECT_TRUE(term.cursor().visible);
  EXPECT_EQ(term.cursor().look, golden.cursor().insert ? CursorLook::block : CursorLook::underline);

  term.send(answers.back() + "\r");
  EXPECT_EQ(term.waitForExit(), 0);
}

// A design value of zero is refused with the red line, and asked again in
// yellow below it.
TEST_F(DialogueTerminal, ARefusedAnswerIsRedAndAskedAgainInYellow) {
  ASSERT_TRUE(term.waitForText("Нажмите ENTER для продолжения")) << term.screenText();
  answer("\r", "Сколько вторичных");
  answer("1\r", "U1 (В) ?");
  answer("0\r", "U1 (В) ?");
  ASSERT_TRUE(term.waitUntil([&] {
    return term.rowText(8) == "Напряжение первичной обмотки U1 (В) ?";
  })) << term.screenText();
  EXPECT_EQ(term.rowText(6), "Напряжение первичной обмотки U1 (В) ? 0");
  EXPECT_EQ(term.rowText(7), "*** Ошибка! Повторите ввод данных ***");
  EXPECT_TRUE(rowColour(6, kYellow));
  EXPECT_TRUE(rowColour(7, kRed));
  EXPECT_TRUE(rowColour(8, kYellow));
  term.signal(SIGTERM);
  EXPECT_EQ(term.waitForExit(), 128 + SIGTERM);
}

TEST_F(DialogueTerminal, TwoWindingRestartKeepsTheOldResultsOnTheScreen) {
  ASSERT_TRUE(term.waitForText("Нажмите ENTER для продолжения")) << term.screenText();
  answer("\r", "Сколько вторичных");
  answer("2\r", "U1 (В) ?");
  answer("220\r", "№1 U2 (В) ?");
  answer("12\r", "№2 U3 (В) ?");
  answer("6\r", "№1 I2 (A) ?");
  answer("2\r", "№2 I3 (A) ?");
  answer("0.5\r", "S (см^2) ?");
  answer("6\r", "Коэффициент k ?");
  answer("50\r", "Сердечник слабоват!");
  answer("2\r", "S (см^2) ?");
  // Asked again in yellow, below the warning.
  ASSERT_TRUE(term.waitUntil([&] {
    return term.rowText(14) == " Сечение рабочего керна S (см^2) ?";
  })) << term.screenText();
  EXPECT_TRUE(rowColour(14, kYellow));
  answer("7\r", "Коэффициент k ?");
  answer("50\r", "Нажмите ENTER для выхода из программы");
  // The 50-asterisk line reached the bottom of the window and scrolled it.
  EXPECT_EQ(term.rowText(15), "*************************************************");
  EXPECT_EQ(term.rowText(16), "Число витков в первичной обмотке W1= 1571.429");
  EXPECT_TRUE(rowColour(15, kLightBlue));
  EXPECT_TRUE(rowColour(16, kMagenta));
  EXPECT_TRUE(term.waitForRow(24, "Нажмите ENTER для выхода из программы")) << term.screenText();
  term.send("2\r");
  ASSERT_TRUE(term.waitUntil([&] {
    return term.rowText(24).find("Нажмите ENTER для продолжения") != std::string::npos;
  })) << term.screenText();
  EXPECT_EQ(term.rowText(23), "                                 Vornellumbrik v 1.2");
  EXPECT_TRUE(term.waitForRow(21, "Нажмите ENTER для выхода из программы2")) << term.screenText();
  EXPECT_EQ(term.rowText(20), "**************************************************");
  term.send("2\r");
  EXPECT_EQ(term.waitForExit(), 0);
}

// Below 40 columns or 10 rows there is no console to draw: one line says so,
// nothing is drawn, and the status is not 0.
TEST(DialogueTerminalSize, TooSmallIsRefusedInOneLine) {
  struct Size {
    int rows;
    int columns;
  };
  for (const Size size : {Size{25, 39}, Size{9, 80}}) {
    PtyTerminal term({VORNELLUMBRIK_BINARY}, {.rows = size.rows, .columns = size.columns});
    const std::string modes = term.terminalModes();
    const std::optional<int> status = term.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    const std::string expected = "vornellumbrik: the terminal has " + std::to_string(size.columns) +
                                 " columns and " + std::to_string(size.rows) +
                                 " rows; at least 40 columns and 10 rows are needed\r\n";
    EXPECT_EQ(term.output(), expected);
    EXPECT_EQ(term.terminalModes(), modes);
  }
}

// Every descriptor of the test's own above the standard streams closed in the
// programs it starts: what a child may open is then counted from 3.
void keepOnlyStandardStreamsForChildren() {
  DIR* fds = ::opendir("/proc/self/fd");
  ASSERT_NE(fds, nullptr);
  while (const dirent* entry = ::readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != ::dirfd(fds)) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::closedir(fds);
}

// A machine that cannot be built is refused the same way, never thrown: here
// the run may open one descriptor (its terminal) and none for its doorbell.
TEST(DialogueTerminalSize, APartThatCannotBeHadIsRefusedInOneLineWithStatusTwo) {
  keepOnlyStandardStreamsForChildren();
  PtyTerminal term({"prlimit", "--nofile=4", "--", VORNELLUMBRIK_BINARY});
  const std::optional<int> status = term.waitForExit();
  EXPECT_EQ(status, 2) << term.output();
  EXPECT_EQ(term.output(), "vornellumbrik: cannot open an eventfd: Too many open files\r\n");
  EXPECT_EQ(term.differencesFromFound(), "");
}

// Ten rows is the least the console takes: it is all the terminal's rows, the
// text window rows 1 to 9 and the key line on row 10. The key line is shown
// while the title blinks, in the colours in force: it blinks too, so it is
// read as a blinking row is, shown within a blink.
TEST(DialogueTerminalSize, ExactlyTenRowsAreTaken) {
  for (const int columns : {40, 80}) {
    SCOPED_TRACE(columns);
    std::string keyLine;
    for (int key = 1; key <= columns / 8; ++key) {
      keyLine += std::to_string(key);
      keyLine.resize(static_cast<std::size_t>(key) * 8, ' ');
    }
    keyLine.erase(keyLine.find_last_not_of(' ') + 1);
    PtyTerminal term({VORNELLUMBRIK_BINARY}, {.rows = 10, .columns = columns});
    ASSERT_TRUE(term.waitForText("Нажмите ENTER")) << term.screenText();
    term.send("\x14");  // Ctrl+T: the function-key labels on the key line
    ASSERT_TRUE(term.waitUntil([&] { return term.rowText(10).starts_with("1       2"); }))
        << term.screenText();
    term.send("\r1\r");
    ASSERT_TRUE(term.waitForText("U1")) << term.screenText();
    for (int i = 0; i < 3; ++i) term.send("0\r");  // each refusal: two rows, and a tone
    ASSERT_TRUE(
        term.waitUntil([&] { return term.rowText(9).starts_with("Напряжение первичной"); }, 20s))
        << term.screenText();
    EXPECT_TRUE(term.waitForRow(10, keyLine)) << "the key line never scrolls\n"
                                              << term.screenText();
    term.signal(SIGTERM);
    EXPECT_EQ(term.waitForExit(), 128 + SIGTERM);
    EXPECT_EQ(term.terminalModes(), term.initialModes());
  }
}

// The screen is written, and typing read, in the locale's character set: KOI8-R
// in a KOI8-R locale (one of the tests' own, through LOCPATH), UTF-8 in the C
// locale. The emulator reads UTF-8, so KOI8-R is read from the bytes.
TEST(DialogueTerminalCharset, TheLocalesCharacterSetForTheScreenAndTheKeys) {
  const std::string locales = std::string("LOCPATH=") + VORNELLUMBRIK_TEST_LOCALES;
  {
    SCOPED_TRACE("KOI8-R");
    PtyTerminal term({VORNELLUMBRIK_BINARY}, {.environment = {locales, "LC_ALL=ru_RU.KOI8-R"}});
    const auto shows = [&](const std::string& bytes, std::size_t from = 0) {
      return term.waitUntil([&] { return term.output().find(bytes, from) != std::string::npos; });
    };
    // "Нажмите ENTER для продолжения"
    ASSERT_TRUE(
        shows("\xEE\xC1\xD6\xCD\xC9\xD4\xC5 ENTER \xC4\xCC\xD1 "
              "\xD0\xD2\xCF\xC4\xCF\xCC\xD6\xC5\xCE\xC9\xD1"))
        << term.output();
    EXPECT_EQ(term.output().find("Нажмите"), std::string::npos) << "no UTF-8";
    term.send("\r");
    // "Сколько вторичных обмоток в трансформаторе? "
    ASSERT_TRUE(
        shows("\xF3\xCB\xCF\xCC\xD8\xCB\xCF \xD7\xD4\xCF\xD2\xC9\xDE\xCE\xD9\xC8 "
              "\xCF\xC2\xCD\xCF\xD4\xCF\xCB \xD7 "
              "\xD4\xD2\xC1\xCE\xD3\xC6\xCF\xD2\xCD\xC1\xD4\xCF\xD2\xC5? "));
    term.settle();
    const std::size_t before = term.output().size();
    term.send("\xCA");  // й, typed in KOI8-R: taken, and shown again as KOI8-R
    ASSERT_TRUE(shows("\xCA", before)) << term.output().substr(before);
    term.send("\r");
    ASSERT_TRUE(term.waitForText("Redo from start")) << term.screenText();
    term.signal(SIGTERM);
    EXPECT_EQ(term.waitForExit(), 128 + SIGTERM);
  }
  {
    SCOPED_TRACE("C");
    PtyTerminal term({VORNELLUMBRIK_BINARY}, {.environment = {locales, "LC_ALL=C"}});
    ASSERT_TRUE(term.waitForText("Нажмите ENTER")) << term.screenText();
    term.send("\rй");
    ASSERT_TRUE(term.waitForText("трансформаторе? й")) << term.screenText();
    term.signal(SIGTERM);
    EXPECT_EQ(term.waitForExit(), 128 + SIGTERM);
  }
}

}  // namespace
}  // namespace vornellumbrik::test
