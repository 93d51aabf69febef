// The terminal screen's output, written into a pipe and read back through a
// terminal emulator (libvterm): what a terminal shows after each operation,
// and how few bytes it takes.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "charset/code_page_866.h"
#include "platform/posix/terminal_give_back.h"
#include "platform/posix/terminal_screen.h"
#include "support/terminal_emulator.h"

namespace vornellumbrik::platform {
namespace {

using test::CursorLook;

// A TerminalScreen writing into a pipe, and an emulator reading the pipe.
class Rig {
 public:
  explicit Rig(TerminalTraits traits = {}, int rows = 25, int columns = 80, int cursorRow = 1,
               int cursorColumn = 1, TerminalGiveBack* giveBack = nullptr)
      : screen_(rows, columns) {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    read_ = fds[0];
    write_ = fds[1];
    fcntl(read_, F_SETFL, O_NONBLOCK);
    fcntl(write_, F_SETPIPE_SZ, 1 << 20);
    feed("\x1b[" + std::to_string(cursorRow) + ";" + std::to_string(cursorColumn) + "H");
    term = std::make_unique<TerminalScreen>(write_, traits, rows, columns, cursorRow, cursorColumn,
                                            giveBack);
  }
  ~Rig() {
    term.reset();
    if (read_ >= 0) ::close(read_);
    ::close(write_);
  }

  // Flushes the screen (unless told not to) and returns what it wrote.
  std::string pump(bool flush = true) {
    if (flush) term->flush();
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    feed(bytes);
    return bytes;
  }
  void feed(const std::string& bytes) { screen_.feed(bytes); }
  void closeReadEnd() {
    ::close(read_);
    read_ = -1;
  }

  char32_t charAt(int row, int column) const { return screen_.cellCharacter(row, column); }
  std::string rowText(int row, int from, int to) const { return screen_.rowCells(row, from, to); }
  // PC colour numbers; -1 the terminal's default colour.
  int foreground(int row, int column) const { return screen_.pcForeground(row, column); }
  int background(int row, int column) const { return screen_.pcBackground(row, column); }
  bool blink(int row, int column) const { return screen_.cellStyle(row, column).blink; }
  test::CursorState cursor() const { return screen_.cursor(); }

  void write(int row, int column, std::string_view text, std::uint8_t attribute) {
    term->writeCells(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column),
                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, attribute);
  }

  std::unique_ptr<TerminalScreen> term;

 private:
  int read_ = -1;
  int write_ = -1;
  test::TerminalEmulator screen_;
};

TerminalTraits withoutBce() {
  TerminalTraits t;
  t.backgroundColourErase = false;
  return t;
}
TerminalTraits directColour() {
  TerminalTraits t;
  t.directColour = true;
  return t;
}

TEST(ConsoleSizeFor, PicksTheLargestStandardModeThatFits) {
  struct Case {
    int rows, columns;
    std::optional<std::pair<int, int>> size;  // columns, rows
  };
  const Case cases[] = {
      {25, 80, {{80, 25}}}, {24, 80, {{80, 24}}},  {10, 40, {{40, 10}}},   {42, 200, {{80, 25}}},
      {43, 80, {{80, 43}}}, {49, 80, {{80, 43}}},  {50, 80, {{80, 50}}},   {70, 132, {{80, 50}}},
      {30, 79, {{40, 25}}}, {9, 80, std::nullopt}, {25, 39, std::nullopt}, {0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto size = consoleSizeFor(c.rows, c.columns);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.rows << "x" << c.columns;
    if (size) {
      EXPECT_EQ(std::make_pair(int{size->columns}, int{size->rows}), *c.size)
          << c.rows << "x" << c.columns;
    }
  }
}

TEST(TerminalScreenInfo, ReportsTheConsoleSizeAndTheCursorFoundAtStart) {
  Rig rig({}, 30, 100, 28, 90);
  const ScreenInfo info = rig.term->screenInfo();
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.rows, 25);
  EXPECT_FALSE(info.switchable);
  EXPECT_TRUE(info.textMode);
  // A cursor beyond the console's cells counts as on its last row and column.
  EXPECT_EQ(info.cursorRow, 25);
  EXPECT_EQ(info.cursorColumn, 80);
}

TEST(TerminalScreenColours, EveryAttributeShowsItsPcColours) {
  struct Case {
    std::uint8_t attribute;
    int foreground, background;
    bool blink;
  };
  const Case cases[] = {
      {0x07, 7, 0, false}, {0x00, 0, 0, false},  {0x1E, 14, 1, false}, {0x4F, 15, 4, false},
      {0x62, 2, 6, false}, {0x36, 6, 3, false},  {0x59, 9, 5, false},  {0x8B, 11, 0, true},
      {0xF0, 0, 7, true},  {0x7C, 12, 7, false}, {0x2D, 13, 2, false}, {0x08, 8, 0, false},
  };
  for (const TerminalTraits& traits : {TerminalTraits{}, directColour()}) {
    Rig rig(traits);
    int column = 1;
    for (const Case& c : cases) rig.write(3, column++, "X", c.attribute);
    rig.pump();
    rig.term->onDeadline();  // the blinking cells' hidden half
    rig.pump(false);
    column = 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "attribute " << int{c.attribute} << " direct " << traits.directColour);
      EXPECT_EQ(rig.foreground(3, column), c.foreground);
      EXPECT_EQ(rig.background(3, column), c.background);
      EXPECT_FALSE(rig.blink(3, column)) << "the terminal is never asked to blink";
      EXPECT_EQ(rig.charAt(3, column), c.blink ? U' ' : U'X');
      ++column;
    }
  }
}

TEST(TerminalScreenGlyphs, EveryByteShowsItsCodePage866Glyph) {
  Rig rig;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    rig.write(1 + b / 64, 1 + b % 64, std::string_view(&byte, 1), 0x07);
  }
  rig.pump();
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(rig.charAt(1 + b / 64, 1 + b % 64), kCodePage866[static_cast<std::size_t>(b)])
        << "byte " << b;
  }
}

// On a terminal in another character set (the locale's) each glyph goes out as
// its byte there, or as the nearest character the set has, or as '?'.
TEST(TerminalScreenGlyphs, EachGlyphIsWrittenInTheTerminalsCharacterSet) {
  struct Case {
    TerminalCharset charset;
    const char* bytes;  // for А ═ ╓ ☺ №
  };
  const Case cases[] = {
      {TerminalCharset::koi8r, "\xE1\xA0\xA4?N"},
      {TerminalCharset::koi8u, "\xE1\xA0\x82?N"},
      {TerminalCharset::windows1251, "\xC0-+?\xB9"},
      {TerminalCharset::iso8859_5, "\xB0-+?\xF0"},
      {TerminalCharset::codePage866, "\x80\xCD\xD6?\xFC"},
      {TerminalCharset::utf8, "А═╓☺№"},
  };
  for (const Case& c : cases) {
    TerminalTraits traits;
    traits.charset = c.charset;
    Rig rig(traits);
    rig.term->setCursorShape(CursorSetting::hidden);
    rig.write(1, 1, "x", 0x07);
    rig.pump();
    rig.write(1, 2, "\x80\xCD\xD6\x01\xFC", 0x07);
    EXPECT_EQ(rig.pump(), c.bytes) << static_cast<int>(c.charset);
  }
}

TEST(TerminalScreenOutput, SendsColoursOnlyWhenTheyChange) {
  Rig rig;
  rig.term->setCursorShape(CursorSetting::hidden);  // as the console's first use does
  rig.write(2, 1, "AB", 0x1E);
  rig.pump();
  rig.write(2, 3, "CD", 0x1E);
  EXPECT_EQ(rig.pump(), "CD");
  rig.write(2, 5, "E", 0x1C);  // only the foreground changes
  EXPECT_EQ(rig.pump(), "\x1b[91mE");
  EXPECT_EQ(rig.rowText(2, 1, 5), "ABCDE");
}

// Within a row the cursor goes straight to its column: CR for column 1, CHA
// for any other, never a full CUP.
TEST(TerminalScreenOutput, AMoveWithinARowGoesStraightToTheColumn) {
  struct Case {
    int column;
    const char* move;
  };
  for (const Case& c : {Case{1, "\r"}, Case{2, "\x1b[2G"}, Case{79, "\x1b[79G"}}) {
    Rig rig;
    rig.term->setCursorShape(CursorSetting::hidden);
    rig.write(5, 30, "abc", 0x07);
    rig.pump();
    rig.write(5, c.column, "x", 0x07);
    EXPECT_EQ(rig.pump(), std::string(c.move) + "x") << c.column;
    EXPECT_EQ(rig.rowText(5, c.column, c.column), "x") << c.column;
    EXPECT_EQ(rig.rowText(5, 30, 32), "abc");
  }
}

TEST(TerminalScreenOutput, TypingOneCharacterAtTheEndOfAnEntryIsOneByte) {
  // What the line editor does for one key: hide the cursor, write the echo,
  // move the cursor on, show it, wait.
  Rig rig;
  rig.write(5, 10, "1", 0x0E);
  rig.term->moveCursor(5, 11);
  rig.term->setCursorShape(CursorSetting::normal);
  rig.pump();
  rig.term->setCursorShape(CursorSetting::hidden);
  rig.write(5, 11, "2", 0x0E);
  rig.term->moveCursor(5, 12);
  rig.term->setCursorShape(CursorSetting::normal);
  EXPECT_EQ(rig.pump(), "2");
  EXPECT_EQ(rig.cursor().row, 5);
  EXPECT_EQ(rig.cursor().column, 12);
  EXPECT_TRUE(rig.cursor().visible);
}

TEST(TerminalScreenOutput, NothingIsWrittenBeforeTheFirstChangeNorAtACloseWithoutOne) {
  Rig rig;
  EXPECT_EQ(rig.pump(), "");
  rig.term->close();
  EXPECT_EQ(rig.pump(false), "");
}

// Cells written but never flushed (an end that comes before the first wait)
// are written at the close, and the terminal is handed back after them.
TEST(TerminalScreenOutput, ACloseBeforeAnyFlushWritesTheCellsAndHandsBack) {
  Rig rig;
  rig.write(3, 1, "last words", 0x1E);
  rig.term->moveCursor(3, 11);
  rig.term->setCursorShape(CursorSetting::hidden);
  rig.term->close();
  rig.pump(false);
  EXPECT_EQ(rig.rowText(3, 1, 10), "last words");
  EXPECT_EQ(rig.foreground(3, 1), 14);
  EXPECT_TRUE(rig.cursor().visible);
  EXPECT_EQ(rig.cursor().row, 4);
  EXPECT_EQ(rig.cursor().column, 1);
  rig.feed("shell");
  EXPECT_EQ(rig.foreground(4, 1), -1) << "the attributes were not reset";
}

TEST(TerminalScreenScroll, ScrollsTheTextWindowAndLeavesTheKeyLine) {
  for (const TerminalTraits& traits : {TerminalTraits{}, withoutBce()}) {
    SCOPED_TRACE(traits.backgroundColourErase ? "bce" : "no bce");
    Rig rig(traits);
    for (int r = 1; r <= 25; ++r) rig.write(r, 1, "row" + std::to_string(r), 0x07);
    rig.pump();
    rig.term->scrollRowsUp(1, 24, 0x17);
    const std::string bytes = rig.pump();
    EXPECT_EQ(rig.rowText(1, 1, 4), "row2");
    EXPECT_EQ(rig.rowText(23, 1, 5), "row24");
    EXPECT_EQ(rig.rowText(24, 1, 5), "     ");
    EXPECT_EQ(rig.background(24, 1), 1);
    EXPECT_EQ(rig.background(24, 80), 1);
    EXPECT_EQ(rig.rowText(25, 1, 5), "row25");
    EXPECT_NE(bytes.find("\x1b[1;24r"), std::string::npos);
    // Only the new row is drawn, and only where the terminal does not erase in
    // the current colour: there its 80 blanks follow the scroll (libvterm
    // itself erases in the current colour, so only the bytes tell).
    EXPECT_LT(bytes.size(), traits.backgroundColourErase ? 30U : 120U);
    const std::string afterScroll =
        bytes.substr(bytes.find("\x1b"
                                "D"));
    EXPECT_EQ(afterScroll.find(std::string(80, ' ')) != std::string::npos,
              !traits.backgroundColourErase);
  }
}

// A terminal lower than the console shows a band of its rows; when the text
// window goes on below the band, a scroll brings the next row up into the
// band's last row, which is drawn, with or without bce.
TEST(TerminalScreenScroll, ABandOfALowTerminalScrollsUpTheRowFromBelowIt) {
  for (const TerminalTraits& traits : {TerminalTraits{}, withoutBce()}) {
    SCOPED_TRACE(traits.backgroundColourErase ? "bce" : "no bce");
    Rig rig(traits);
    for (int r = 1; r <= 24; ++r) rig.write(r, 1, "row" + std::to_string(r), 0x07);
    rig.term->moveCursor(5, 1);
    rig.pump();
    rig.term->requestResize(12, 80);  // console rows 1 to 12 shown
    rig.pump();
    rig.term->scrollRowsUp(1, 24, 0x07);
    rig.pump();
    EXPECT_EQ(rig.rowText(1, 1, 4), "row2");
    EXPECT_EQ(rig.rowText(11, 1, 5), "row12");
    EXPECT_EQ(rig.rowText(12, 1, 5), "row13");
  }
}

TEST(TerminalScreenFill, BlanksCarryTheirColoursWithOrWithoutBce) {
  for (const TerminalTraits& traits : {TerminalTraits{}, withoutBce()}) {
    Rig rig(traits);
    rig.write(3, 1, "text", 0x07);
    rig.term->fillRows(2, 4, 0x40);
    const std::string bytes = rig.pump();
    EXPECT_EQ(rig.rowText(3, 1, 4), "    ");
    for (int column : {1, 40, 80}) EXPECT_EQ(rig.background(3, column), 4);
    // A terminal without bce would erase in its default colour: blanks only.
    EXPECT_EQ(bytes.find('X') == std::string::npos, !traits.backgroundColourErase);
  }
}

// A terminal larger than the console: the shell's text that stood beside and
// below the console's corner is gone once the screen is cleared or repainted,
// and only the console's own cells carry its colours.
TEST(TerminalScreenFill, TheTerminalOutsideTheConsoleIsBlankedInItsOwnColours) {
  enum class Way { clear, repaintOnResume };
  for (const TerminalTraits& traits : {TerminalTraits{}, withoutBce()}) {
    for (const Way way : {Way::clear, Way::repaintOnResume}) {
      Rig rig(traits, 30, 100, 30, 1);
      std::string shell;
      for (int r = 1; r <= 30; ++r) {
        shell += "\x1b[" + std::to_string(r) + ";1H" + std::string(100, 's');
      }
      if (way == Way::clear) {
        rig.feed(shell);
        rig.term->fillRows(1, 24, 0x1E);
        rig.term->fillRows(25, 25, 0x1E);
      } else {
        rig.term->fillRows(1, 25, 0x1E);
        rig.write(2, 1, "kept", 0x1E);
        rig.pump();
        rig.term->suspend();
        rig.pump(false);
        rig.feed(shell);  // the shell writes over the whole terminal meanwhile
        rig.term->resume();
      }
      rig.pump();
      SCOPED_TRACE(way == Way::clear ? "clear" : "repaint on resume");
      for (const int row : {1, 2, 24, 25}) {
        EXPECT_EQ(rig.rowText(row, 81, 100), std::string(20, ' ')) << "row " << row;
        EXPECT_EQ(rig.background(row, 81), -1) << "row " << row;
        EXPECT_EQ(rig.background(row, 80), 1) << "row " << row;
      }
      for (const int row : {26, 30}) {
        EXPECT_EQ(rig.rowText(row, 1, 100), std::string(100, ' ')) << "row " << row;
        EXPECT_EQ(rig.background(row, 1), -1) << "row " << row;
      }
      if (way == Way::repaintOnResume) {
        EXPECT_EQ(rig.rowText(2, 1, 4), "kept");
      }
    }
  }
}

// An 80 by 25 terminal holds nothing outside the console: no erase is sent.
TEST(TerminalScreenFill, ATerminalOfTheConsolesSizeGetsNoEraseBesideIt) {
  Rig rig;
  rig.term->fillRows(1, 24, 0x07);
  const std::string bytes = rig.pump();
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[J"), std::string::npos);
}

TEST(TerminalScreenCursor, ShapesAndVisibility) {
  Rig rig;
  rig.term->moveCursor(4, 7);
  rig.term->setCursorShape(CursorSetting::normal);
  rig.pump();
  EXPECT_TRUE(rig.cursor().visible);
  EXPECT_EQ(rig.cursor().look, CursorLook::underline);
  EXPECT_EQ(rig.cursor().row, 4);
  EXPECT_EQ(rig.cursor().column, 7);
  rig.term->setCursorShape(CursorSetting::insert);
  rig.pump();
  EXPECT_EQ(rig.cursor().look, CursorLook::block);
  rig.term->setCursorShape(CursorSetting::hidden);
  rig.pump();
  EXPECT_FALSE(rig.cursor().visible);
}

// The visible cursor stands where the console puts it, on any cell, the last
// column and the last row included.
TEST(TerminalScreenCursor, GoesToEveryCellTheConsolePutsItOn) {
  struct Case {
    int row, column;
  };
  for (const Case& c : {Case{1, 1}, Case{5, 80}, Case{25, 1}, Case{25, 80}, Case{12, 40}}) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    Rig rig({}, 25, 80, 10, 10);
    rig.write(1, 1, "x", 0x07);
    rig.term->moveCursor(static_cast<std::uint8_t>(c.row), static_cast<std::uint8_t>(c.column));
    rig.term->setCursorShape(CursorSetting::normal);
    rig.pump();
    EXPECT_EQ(rig.cursor().row, c.row);
    EXPECT_EQ(rig.cursor().column, c.column);
    EXPECT_TRUE(rig.cursor().visible);
  }
}

TEST(TerminalScreenCursor, TheLinuxConsoleGetsItsOwnCursorSizes) {
  TerminalTraits linux;
  linux.linuxConsole = true;
  Rig rig(linux);
  rig.term->setCursorShape(CursorSetting::normal);
  EXPECT_NE(rig.pump().find("\x1b[?2c"), std::string::npos);
  rig.term->setCursorShape(CursorSetting::insert);
  EXPECT_NE(rig.pump().find("\x1b[?4c"), std::string::npos);
  rig.term->close();
  EXPECT_NE(rig.pump(false).find("\x1b[?0c"), std::string::npos);
}

// Every terminal gets the blink drawn at the PC's rate, whatever its terminfo
// says it can do: the blinking cells go blank and come back every 16 frames of
// 70 a second, and nothing else is drawn for it.
TEST(TerminalScreenBlink, BlinksItselfInEveryTerminalAtThePcRate) {
  for (const TerminalTraits& traits : {TerminalTraits{}, withoutBce(), directColour()}) {
    Rig rig(traits);
    EXPECT_FALSE(rig.term->deadline());
    rig.write(1, 1, "Z", 0x8E);
    rig.write(1, 2, "Y", 0x0E);
    const auto before = std::chrono::steady_clock::now();
    rig.pump();
    EXPECT_FALSE(rig.blink(1, 1));  // the terminal is never asked to
    EXPECT_EQ(rig.charAt(1, 1), U'Z');
    const auto due = rig.term->deadline();
    ASSERT_TRUE(due);
    EXPECT_GE(*due - before, std::chrono::milliseconds(228));
    EXPECT_LE(*due - before, std::chrono::milliseconds(260));
    rig.term->onDeadline();
    const std::string off = rig.pump(false);
    EXPECT_EQ(rig.charAt(1, 1), U' ');
    EXPECT_EQ(rig.background(1, 1), 0);
    EXPECT_EQ(rig.charAt(1, 2), U'Y');
    EXPECT_LT(off.size(), 20U);  // the blinking cell, nothing else
    rig.term->onDeadline();
    rig.pump(false);
    EXPECT_EQ(rig.charAt(1, 1), U'Z');
    rig.write(1, 1, "W", 0x0E);  // no blinking cell left: no timer
    EXPECT_FALSE(rig.term->deadline());
  }
}

// Blinking text is never left blank on the terminal after the end.
TEST(TerminalScreenBlink, TheEndLeavesBlinkingTextShown) {
  Rig rig;
  rig.write(2, 1, "title", 0x8B);
  rig.write(3, 1, "steady", 0x0B);
  rig.pump();
  rig.term->onDeadline();
  rig.pump(false);
  ASSERT_EQ(rig.rowText(2, 1, 5), "     ");
  rig.term->close();
  rig.pump(false);
  EXPECT_EQ(rig.rowText(2, 1, 5), "title");
  EXPECT_EQ(rig.rowText(3, 1, 6), "steady");
}

TEST(TerminalScreenEnd, CloseHandsTheTerminalBackAsItWas) {
  Rig rig;
  for (int r = 1; r <= 25; ++r) rig.write(r, 1, "row" + std::to_string(r), 0x1E);
  rig.term->scrollRowsUp(1, 24, 0x1E);
  rig.term->setCursorShape(CursorSetting::insert);
  rig.pump();
  rig.term->setCursorShape(CursorSetting::hidden);
  rig.term->moveCursor(12, 5);
  rig.term->setCursorShape(CursorSetting::atStart);
  rig.term->close();
  rig.pump(false);
  EXPECT_TRUE(rig.cursor().visible);
  // Where the console left it, (12, 5), is not the start of a row: the
  // cursor goes to the start of the next one, where the shell's prompt goes.
  EXPECT_EQ(rig.cursor().row, 13);
  EXPECT_EQ(rig.cursor().column, 1);
  EXPECT_EQ(rig.rowText(12, 1, 5), "row13");  // the screen stays as drawn
  // What the shell writes next has its own colours, and a line feed at the
  // bottom scrolls the whole terminal again.
  rig.feed("\x1b[25;1Hshell\n");
  EXPECT_EQ(rig.foreground(24, 1), -1);
  EXPECT_EQ(rig.background(24, 1), -1);
  EXPECT_EQ(rig.rowText(24, 1, 5), "shell");
  EXPECT_EQ(rig.rowText(1, 1, 4), "row3");
  rig.term->close();
  EXPECT_EQ(rig.pump(false), "");
}

// On every way out the cursor is left at the start of a row: where the console
// left it when it stands in column 1, else at the start of the next row, the
// whole terminal scrolling up when that was its last.
TEST(TerminalScreenEnd, TheCursorIsLeftAtTheStartOfARow) {
  struct Case {
    int row, column;  // where the console left the cursor
    int endRow;       // where the terminal's cursor is left, in column 1
    bool scrolled;
  };
  const Case cases[] = {
      {12, 1, 12, false}, {12, 5, 13, false}, {12, 80, 13, false},
      {24, 7, 25, false}, {25, 2, 25, true},  {25, 1, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    Rig rig;
    rig.write(1, 1, "top", 0x07);
    rig.term->moveCursor(static_cast<std::uint8_t>(c.row), static_cast<std::uint8_t>(c.column));
    rig.pump();
    rig.term->close();
    rig.pump(false);
    EXPECT_EQ(rig.cursor().row, c.endRow);
    EXPECT_EQ(rig.cursor().column, 1);
    EXPECT_EQ(rig.rowText(1, 1, 3), c.scrolled ? "   " : "top");
  }
}

TEST(TerminalScreenRepaint, RedrawsFromTheShadowAfterTheTerminalLostIt) {
  Rig rig;
  rig.write(1, 1, "title", 0x0B);
  rig.write(25, 1, "key line", 0x70);
  rig.term->moveCursor(3, 3);
  rig.term->setCursorShape(CursorSetting::normal);
  rig.pump();
  rig.feed("\x1b[0m\x1b[2J\x1b[?25l");  // someone cleared the terminal
  rig.term->requestRepaint();
  rig.pump();
  EXPECT_EQ(rig.rowText(1, 1, 5), "title");
  EXPECT_EQ(rig.foreground(1, 1), 11);
  EXPECT_EQ(rig.rowText(25, 1, 8), "key line");
  EXPECT_EQ(rig.background(25, 1), 7);
  EXPECT_TRUE(rig.cursor().visible);
  EXPECT_EQ(rig.cursor().row, 3);
}

TEST(TerminalScreenRepaint, DrawsOnlyWhatFitsAShrunkTerminal) {
  Rig rig;
  rig.write(2, 1, std::string(80, 'a'), 0x07);
  rig.write(3, 1, "third", 0x07);
  rig.pump();
  rig.term->requestResize(20, 60);
  rig.pump();
  // Nothing was written past column 60, so nothing wrapped onto row 3.
  EXPECT_EQ(rig.rowText(3, 1, 5), "third");
  EXPECT_EQ(rig.cursor().row <= 20, true);
  rig.write(3, 70, "beyond", 0x07);  // kept in the shadow, not shown
  rig.pump();
  // The emulator is still 80 columns wide: a cell drawn past the terminal's
  // 60, one by one or as a run, would show there.
  EXPECT_EQ(rig.rowText(3, 61, 80), std::string(20, ' '));
  EXPECT_EQ(rig.rowText(3, 1, 60), "third" + std::string(55, ' '));
  rig.term->requestResize(25, 80);
  rig.pump();
  EXPECT_EQ(rig.rowText(3, 70, 75), "beyond");
}

TEST(TerminalScreenRepaint, TheCursorOnTheLastRowOfAShrunkTerminal) {
  Rig rig;
  rig.write(20, 1, "Value? ", 0x0E);
  rig.term->moveCursor(20, 8);
  rig.term->setCursorShape(CursorSetting::normal);
  rig.pump();
  rig.term->requestResize(20, 80);
  rig.pump();
  EXPECT_EQ(rig.cursor().row, 20);
  EXPECT_EQ(rig.cursor().column, 8);
  EXPECT_TRUE(rig.cursor().visible);
  EXPECT_EQ(rig.rowText(20, 1, 6), "Value?");
}

// A terminal lower than the console shows the band of rows around the cursor:
// the cursor's row second from the bottom, with the row below it (the key line
// when the cursor is on the window's bottom row). Scrolling goes on inside the
// band; the band follows the cursor; grown again, the terminal shows it all.
TEST(TerminalScreenRepaint, ALowTerminalShowsTheRowsAroundTheCursor) {
  Rig rig;
  for (int r = 1; r <= 24; ++r) rig.write(r, 1, "row" + std::to_string(r), 0x07);
  rig.write(25, 1, "keys", 0x70);
  rig.term->moveCursor(24, 6);
  rig.term->setCursorShape(CursorSetting::normal);
  rig.pump();
  rig.term->requestResize(12, 80);
  rig.pump();
  // Console rows 14 to 25 on terminal rows 1 to 12.
  EXPECT_EQ(rig.rowText(1, 1, 5), "row14");
  EXPECT_EQ(rig.rowText(11, 1, 5), "row24");
  EXPECT_EQ(rig.rowText(12, 1, 4), "keys");
  EXPECT_EQ(rig.cursor().row, 11);
  EXPECT_EQ(rig.cursor().column, 6);

  // A new line at the window's bottom: the band scrolls, the key line stays.
  rig.term->setCursorShape(CursorSetting::hidden);
  rig.term->scrollRowsUp(1, 24, 0x07);
  rig.write(24, 1, "new", 0x07);
  rig.term->setCursorShape(CursorSetting::normal);
  rig.pump();
  EXPECT_EQ(rig.rowText(1, 1, 5), "row15");
  EXPECT_EQ(rig.rowText(10, 1, 5), "row24");
  EXPECT_EQ(rig.rowText(11, 1, 5), "new  ");
  EXPECT_EQ(rig.rowText(12, 1, 4), "keys");

  // The cursor goes up past the band (a clear of the screen): the band follows.
  rig.term->moveCursor(1, 1);
  rig.pump();
  EXPECT_EQ(rig.rowText(1, 1, 4), "row2");
  EXPECT_EQ(rig.cursor().row, 1);

  rig.term->requestResize(25, 80);
  rig.pump();
  EXPECT_EQ(rig.rowText(1, 1, 4), "row2");
  EXPECT_EQ(rig.rowText(23, 1, 5), "row24");
  EXPECT_EQ(rig.rowText(24, 1, 3), "new");
  EXPECT_EQ(rig.rowText(25, 1, 4), "keys");
}

// A terminal narrower than the console shows the band of its columns that has
// the cursor: the same band while the cursor stays in it, else the one with
// the cursor in its middle, as far as the console's columns go. Rows, colours
// and the key line follow; grown again, the terminal shows it all.
TEST(TerminalScreenRepaint, ANarrowTerminalShowsTheColumnsAroundTheCursor) {
  Rig rig;
  std::string digits;
  for (int c = 1; c <= 80; ++c) digits += static_cast<char>('0' + c % 10);
  rig.write(2, 1, digits, 0x1E);
  rig.write(25, 1, "keys", 0x70);
  rig.term->moveCursor(2, 70);
  rig.term->setCursorShape(CursorSetting::normal);
  rig.pump();
  // The emulator stays 80 columns wide: what is drawn past 50 would show.
  rig.feed("\x1b[2J");
  rig.term->requestResize(25, 50);
  rig.pump();
  // Columns 31 to 80 of the console on the terminal's 1 to 50.
  EXPECT_EQ(rig.rowText(2, 1, 50), digits.substr(30, 50));
  EXPECT_EQ(rig.foreground(2, 1), 14);
  EXPECT_EQ(rig.rowText(2, 51, 80), std::string(30, ' ')) << "nothing past the terminal's edge";
  EXPECT_EQ(rig.cursor().row, 2);
  EXPECT_EQ(rig.cursor().column, 40);
  EXPECT_TRUE(rig.cursor().visible);
  // Within the band the view stays; typing on at the end moves the cursor.
  rig.term->moveCursor(2, 35);
  rig.pump();
  EXPECT_EQ(rig.cursor().column, 5);
  EXPECT_EQ(rig.rowText(2, 1, 5), digits.substr(30, 5));
  // Back to the start of the row: the band with it.
  rig.term->moveCursor(2, 1);
  rig.pump();
  EXPECT_EQ(rig.rowText(2, 1, 50), digits.substr(0, 50));
  EXPECT_EQ(rig.rowText(25, 1, 4), "keys");
  EXPECT_EQ(rig.cursor().column, 1);
  rig.term->requestResize(25, 80);
  rig.pump();
  EXPECT_EQ(rig.rowText(2, 1, 80), digits);
}

// The drawn blink redraws its cells where they are, then the terminal's
// cursor goes back to the entry: on a terminal of the console's width and on
// a narrower one, where the entry is past the terminal's first columns.
TEST(TerminalScreenBlink, TheTerminalsCursorStaysAtTheEntry) {
  for (const int width : {80, 50}) {
    SCOPED_TRACE(width);
    Rig rig;
    rig.write(1, 1, "blinking", 0x9E);
    rig.write(12, 1, std::string(68, '1'), 0x0E);
    rig.term->moveCursor(12, 69);
    rig.term->setCursorShape(CursorSetting::normal);
    rig.pump();
    rig.term->requestResize(25, width);
    rig.pump();
    const test::CursorState entry = rig.cursor();
    EXPECT_EQ(entry.row, 12);
    for (int turn = 0; turn < 4; ++turn) {
      rig.term->onDeadline();
      rig.pump(false);
      EXPECT_EQ(rig.cursor().row, entry.row) << "turn " << turn;
      EXPECT_EQ(rig.cursor().column, entry.column) << "turn " << turn;
    }
  }
}

// Where the terminal lets the cursor's colour be set, the console's cursor
// has the colour of its cell's text, as on the PC; each change sent once.
// Never on the Linux console, nor for the terminal's own cursor as found.
TEST(TerminalScreenCursor, TakesTheColourOfItsCellsText) {
  Rig rig;
  rig.write(3, 1, "12", 0x1E);  // yellow on blue
  rig.term->moveCursor(3, 3);   // a blank cell in light grey
  rig.pump();
  EXPECT_EQ(rig.pump().find("\x1b]12;"), std::string::npos) << "the terminal's own cursor";
  rig.term->setCursorShape(CursorSetting::normal);
  EXPECT_NE(rig.pump().find("\x1b]12;rgb:aa/aa/aa\a"), std::string::npos);
  rig.term->moveCursor(3, 2);
  EXPECT_NE(rig.pump().find("\x1b]12;rgb:ff/ff/55\a"), std::string::npos);
  rig.term->moveCursor(3, 1);
  EXPECT_EQ(rig.pump().find("\x1b]12;"), std::string::npos) << "the same colour again";
  rig.term->setCursorShape(CursorSetting::insert);
  EXPECT_EQ(rig.pump().find("\x1b]12;"), std::string::npos);

  TerminalTraits linux;
  linux.linuxConsole = true;
  Rig console(linux);
  console.write(3, 1, "12", 0x1E);
  console.term->moveCursor(3, 2);
  console.term->setCursorShape(CursorSetting::normal);
  std::string out = console.pump();
  console.term->close();
  out += console.pump(false);
  EXPECT_EQ(out.find("\x1b]"), std::string::npos);
}

// The end gives the cursor's shape and colour back as the terminal said they
// were at the start, or the terminal's own where it did not say; a colour
// only where the run set one.
TEST(TerminalScreenEnd, GivesTheCursorsShapeAndColourBackAsFound) {
  struct Case {
    const char* what;
    std::optional<int> shape;
    std::optional<std::string> colour;
    bool cursorShown;
    std::string shapeBack;
    std::optional<std::string> colourBack;
  };
  const Case cases[] = {
      {"both found", 4, "rgb:1234/5678/9abc", true, "\x1b[4 q", "\x1b]12;rgb:1234/5678/9abc\a"},
      {"nothing found", std::nullopt, std::nullopt, true, "\x1b[0 q", "\x1b]112\a"},
      {"the shape found", 2, std::nullopt, true, "\x1b[2 q", "\x1b]112\a"},
      {"no colour set", 6, "#ffffff", false, "\x1b[6 q", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalGiveBack giveBack;
    if (c.shape) giveBack.cursorShapeFound(*c.shape);
    if (c.colour) giveBack.cursorColourFound(*c.colour);
    Rig rig({}, 25, 80, 1, 1, &giveBack);
    rig.write(5, 1, "x", 0x07);
    rig.term->moveCursor(5, 2);
    rig.term->setCursorShape(c.cursorShown ? CursorSetting::normal : CursorSetting::hidden);
    rig.pump();
    rig.term->close();
    const std::string end = rig.pump(false);
    EXPECT_NE(end.find(c.shapeBack), std::string::npos) << testing::PrintToString(end);
    if (c.colourBack) {
      EXPECT_NE(end.find(*c.colourBack), std::string::npos) << testing::PrintToString(end);
    } else {
      EXPECT_EQ(end.find("\x1b]"), std::string::npos) << testing::PrintToString(end);
    }
    EXPECT_TRUE(rig.cursor().visible);
  }
}

TEST(TerminalScreenSuspend, GivesTheTerminalBackAndRepaintsOnResume) {
  Rig rig;
  rig.write(1, 1, "drawn", 0x1F);
  rig.term->scrollRowsUp(1, 24, 0x1F);
  rig.term->moveCursor(10, 2);
  rig.term->setCursorShape(CursorSetting::hidden);
  rig.pump();
  rig.term->suspend();
  rig.pump(false);
  EXPECT_TRUE(rig.cursor().visible);
  EXPECT_EQ(rig.cursor().row, 11);  // from (10, 2) to the start of the next row
  EXPECT_EQ(rig.cursor().column, 1);
  rig.feed("\x1b[2Jshell");
  rig.write(5, 1, "later", 0x1F);
  EXPECT_EQ(rig.pump(), "");  // nothing while the shell has the terminal
  rig.term->resume();
  rig.pump();
  EXPECT_EQ(rig.rowText(5, 1, 5), "later");
  EXPECT_EQ(rig.background(5, 1), 1);
  EXPECT_FALSE(rig.cursor().visible);
}

TEST(TerminalScreenFailure, AClosedTerminalIsReportedOnceAndThenIgnored) {
  signal(SIGPIPE, SIG_IGN);
  Rig rig;
  rig.closeReadEnd();
  int reports = 0;
  rig.term->onWriteFailed([&] {
    ++reports;
    throw std::runtime_error("closed");
  });
  rig.write(1, 1, "x", 0x07);
  EXPECT_THROW(rig.term->flush(), std::runtime_error);
  rig.write(1, 2, "y", 0x07);
  EXPECT_NO_THROW(rig.term->flush());
  EXPECT_NO_THROW(rig.term->close());
  EXPECT_EQ(reports, 1);
}

// For its lifetime, terminfo entries are read from the tests' own folder
// first (tests/terminfo), whatever the machine has installed.
class TestTerminfo {
 public:
  TestTerminfo() {
    if (const char* old = std::getenv("TERMINFO")) old_ = old;
    setenv("TERMINFO", VORNELLUMBRIK_TEST_TERMINFO, 1);
  }
  ~TestTerminfo() {
    if (old_) {
      setenv("TERMINFO", old_->c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
  }
  TestTerminfo(const TestTerminfo&) = delete;
  TestTerminfo& operator=(const TestTerminfo&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(TerminalTraits, FoundFromTerminfo) {
  const TestTerminfo terminfo;
  struct Case {
    const char* term;
    const char* colorterm;
    bool bce, direct, linux;
  };
  const Case cases[] = {
      {"xterm-256color", "", true, false, false},
      {"xterm-256color", "truecolor", true, true, false},
      {"tmux-256color", "24bit", false, true, false},
      {"screen", "", false, false, false},
      {"linux", "", true, false, true},
      {"dumb", "", false, false, false},
      {"no-such-terminal", "", true, false, false},
      {"xterm-kitty", "truecolor", true, true, false},
  };
  for (const Case& c : cases) {
    const TerminalTraits t = TerminalTraits::forTerminal(c.term, c.colorterm);
    EXPECT_EQ(t.backgroundColourErase, c.bce) << c.term;
    EXPECT_EQ(t.directColour, c.direct) << c.term << " " << c.colorterm;
    EXPECT_EQ(t.linuxConsole, c.linux) << c.term;
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
