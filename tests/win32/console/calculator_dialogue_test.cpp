// The calculator in a console window of its own (wine's console on a
// virtual X display): what the user sees after each answer, cell by cell as
// the console holds it; the blink drawn by the program; the cursor; and the
// user's own screen buffer given back at the end with the last screen in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/golden_screen.h"
#include "win32/support/console_session.h"

namespace vornellumbrik::test {
namespace {

using namespace std::chrono_literals;

// The dialogue's colours as console attributes (the PC's, bit for bit).
constexpr WORD kLightCyan = 0x0B;

// The golden screen's row as the console holds it: its text, every inked
// cell in the row's colour (the blink drawn by the program: the blink bit is
// never sent, and the text of a blinking row is there or blank, in its
// phase).
bool rowIsGolden(const Win32Screen& s, const GoldenScreen& golden, int row) {
  if (golden.blinks(row) && s.row(row).empty()) return true;
  if (s.row(row) != golden.rowText(row)) return false;
  return golden.rowText(row).empty() || s.rowColoured(row, golden.rowAttribute(row) & 0x7F);
}

// The worked example, typed as key records: its first rows at the title; at
// the closing prompt every row of the golden screen in its colour, the
// blinking ones shown, and the cursor after the prompt.
TEST(ConsoleDialogue, WorkedExampleRowsAndColours) {
  const GoldenScreen& golden = GoldenScreen::workedExample();
  ConsoleSession console;
  console.start();
  ASSERT_TRUE(console.waitForText("Нажмите ENTER для продолжения")) << console.screen().dump();
  Win32Screen s = console.screen();
  EXPECT_EQ(s.columns, 80);
  EXPECT_EQ(s.rows, 25) << "the program's own buffer, of the text mode's size";
  for (int row = 1; row <= 3; ++row) EXPECT_TRUE(rowIsGolden(s, golden, row)) << s.dump();
  EXPECT_EQ(s.row(3), golden.rowText(3)) << "the text found shown";
  EXPECT_TRUE(s.rowColoured(3, kLightCyan)) << "the blink bit is never sent";

  // Each answer once the question before it stands on the screen: the next
  // question is on a row further down, the cursor after it.
  const std::vector<std::string>& answers = golden.answers();
  int asked = 3;
  for (std::size_t i = 0; i + 1 < answers.size(); ++i) {
    if (answers[i].empty()) {
      console.press(keys::kEnter);
    } else {
      console.type(answers[i] + "\r");
    }
    const bool closing = i + 2 == answers.size();
    ASSERT_TRUE(console.waitFor([&](const Win32Screen& now) {
      const int row = now.cursor.Y + 1;
      if (row <= asked || (closing ? row != golden.cursor().row : !now.row(row).ends_with("?"))) {
        return false;
      }
      asked = row;
      return true;
    })) << "after the answer "
        << i << "\n"
        << console.screen().dump();
  }
  const int rows = static_cast<int>(golden.rows().size());
  ASSERT_TRUE(console.waitFor([&](const Win32Screen& now) {
    for (int row = 1; row <= 25; ++row) {
      if (!rowIsGolden(now, golden, row)) return false;
    }
    return now.row(3) == golden.rowText(3) && now.row(rows) == golden.rowText(rows);
  })) << console.screen().dump();
  s = console.screen();
  EXPECT_EQ(s.cursor.Y + 1, golden.cursor().row);
  EXPECT_EQ(s.cursor.X + 1, golden.cursor().column);
  EXPECT_EQ(s.cursorInfo.bVisible, TRUE);
  EXPECT_EQ(s.cursorInfo.dwSize, golden.cursor().insert ? 50U : 13U);

  if (answers.back().empty()) {
    console.press(keys::kEnter);
  } else {
    console.type(answers.back() + "\r");
  }
  EXPECT_EQ(console.waitForExit(), 0U);
}

TEST(ConsoleDialogue, TheBlinkIsDrawnByTheProgram) {
  ConsoleSession console;
  console.start();
  ASSERT_TRUE(console.waitForText("Нажмите ENTER для продолжения"));
  const auto rowThree = [](const std::string& text) {
    return [text](const Win32Screen& s) { return s.row(3) == text; };
  };
  // Hidden and shown again, about half a second each, in the same colour.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(console.waitFor(rowThree(""), 2s)) << console.screen().dump();
  ASSERT_TRUE(
      console.waitFor(rowThree("                          Нажмите ENTER для продолжения"), 2s));
  ASSERT_TRUE(console.waitFor(rowThree(""), 2s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
  const Win32Screen s = console.screen();
  EXPECT_TRUE(std::all_of(s.colour[2].begin(), s.colour[2].end(), [](WORD a) {
    return (a & 0x80) == 0;
  })) << "no bright background in place of the blink";
  console.type("2\r");
  EXPECT_EQ(console.waitForExit(), 0U);
}

TEST(ConsoleDialogue, TheCursorIsAnUnderlineAndTheLowerHalfInInsertMode) {
  ConsoleSession console;
  console.start();
  ASSERT_TRUE(console.waitForText("Нажмите ENTER для продолжения"));
  console.press(keys::kEnter);
  ASSERT_TRUE(console.waitForText("Сколько вторичных"));
  ASSERT_TRUE(console.waitFor([](const Win32Screen& s) {
    return s.cursorInfo.bVisible != 0 && s.cursorInfo.dwSize == 13 && s.cursor.Y == 4 &&
           s.cursor.X == 44;
  })) << console.screen().dump();
  console.press(keys::kInsert);
  EXPECT_TRUE(console.waitFor([](const Win32Screen& s) {
    return s.cursorInfo.bVisible != 0 && s.cursorInfo.dwSize == 50;
  }));
  console.type("2\r");
  ASSERT_TRUE(console.waitForText("U1 (В) ?"));
  console.withCtrl(keys::kCtrlC);
  EXPECT_EQ(console.hitAnyKey(), 130U);
}

// The user's buffer as the program must give it back.
struct UserConsole {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  CONSOLE_CURSOR_INFO cursor{};
  DWORD inputMode = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
};

UserConsole userConsole(const ConsoleSession& console) {
  UserConsole u;
  u.info.cbSize = sizeof u.info;
  ::GetConsoleScreenBufferInfoEx(console.userBuffer(), &u.info);
  ::GetConsoleCursorInfo(console.userBuffer(), &u.cursor);
  u.inputMode = console.inputMode();
  u.inputCodePage = ::GetConsoleCP();
  u.outputCodePage = ::GetConsoleOutputCP();
  return u;
}

TEST(ConsoleGiveBack, TheUsersBufferComesBackAsItWasWithTheLastScreenBelowItsCursor) {
  ConsoleSession console(
      {L"C:\\> dir", L" Volume in drive C has no label.", L"C:\\> vornellumbrik"});
  // A palette of the user's own (not the VGA's): the program loads the
  // standard one while it runs, and the user's must come back. (Wine's
  // console keeps its colour table whatever a program sets, so only the
  // second half shows here.)
  CONSOLE_SCREEN_BUFFER_INFOEX mine{};
  mine.cbSize = sizeof mine;
  ::GetConsoleScreenBufferInfoEx(console.userBuffer(), &mine);
  mine.ColorTable[1] = RGB(0, 0x37, 0xDA);
  ASSERT_NE(::SetConsoleScreenBufferInfoEx(console.userBuffer(), &mine), 0);
  const UserConsole before = userConsole(console);

  console.start();
  ASSERT_TRUE(console.waitForText("Нажмите ENTER для продолжения"));
  EXPECT_NE(console.inputMode() & ENABLE_PROCESSED_INPUT, ENABLE_PROCESSED_INPUT);
  console.type("2\r");
  ASSERT_EQ(console.waitForExit(), 0U);

  const UserConsole after = userConsole(console);
  EXPECT_EQ(after.info.dwSize.X, before.info.dwSize.X);
  EXPECT_EQ(after.info.dwSize.Y, before.info.dwSize.Y) << "the scrollback is the user's";
  EXPECT_EQ(after.info.wAttributes, before.info.wAttributes);
  EXPECT_TRUE(std::equal(std::begin(after.info.ColorTable), std::end(after.info.ColorTable),
                         std::begin(before.info.ColorTable)));
  EXPECT_EQ(after.cursor.dwSize, before.cursor.dwSize);
  EXPECT_EQ(after.cursor.bVisible, before.cursor.bVisible);
  EXPECT_EQ(after.inputMode, before.inputMode);
  EXPECT_EQ(after.inputCodePage, before.inputCodePage);
  EXPECT_EQ(after.outputCodePage, before.outputCodePage);

  const Win32Screen s = console.screen();
  const GoldenScreen& golden = GoldenScreen::workedExample();
  EXPECT_EQ(s.row(1), "C:\\> dir");
  EXPECT_EQ(s.row(2), " Volume in drive C has no label.");
  EXPECT_EQ(s.row(3), "C:\\> vornellumbrik");
  EXPECT_EQ(s.row(4), golden.rowText(1)) << s.dump();
  EXPECT_EQ(s.row(5), golden.rowText(2));
  EXPECT_EQ(s.row(6), golden.rowText(3) + "2")
      << "shown, whatever the blink's phase was, with the answer";
  EXPECT_TRUE(s.rowColoured(4, golden.rowAttribute(1)));
  EXPECT_GE(s.cursor.Y, 6) << "the cursor below the program's last screen";
}

}  // namespace
}  // namespace vornellumbrik::test
