// The calculator in a console window of its own (wine's console on a
// virtual X display): what the user sees after each answer, cell by cell as
// the console holds it; the blink drawn by the program; the cursor; and the
// user's own screen buffer given back at the end with the last screen in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "win32/support/console_session.h"

namespace vornellumbrik::test {
namespace {

using namespace std::chrono_literals;

// The dialogue's colours as console attributes (the PC's, bit for bit).
constexpr WORD kRed = 0x04;
constexpr WORD kMagenta = 0x05;
constexpr WORD kLightBlue = 0x09;
constexpr WORD kLightGreen = 0x0A;
constexpr WORD kLightCyan = 0x0B;
constexpr WORD kYellow = 0x0E;
constexpr WORD kBrightWhite = 0x0F;

const std::string kStars = "                   ************************************************";

TEST(ConsoleDialogue, WorkedExampleRowsAndColours) {
  ConsoleSession console;
  console.start();
  ASSERT_TRUE(console.waitForText("Нажмите ENTER для продолжения")) << console.screen().dump();
  Win32Screen s = console.screen();
  EXPECT_EQ(s.columns, 80);
  EXPECT_EQ(s.rows, 25) << "the program's own buffer, of the text mode's size";
  EXPECT_EQ(s.row(1), kStars);
  EXPECT_EQ(s.row(2), "                                 Vornellumbrik v 1.2");
  EXPECT_EQ(s.row(3), "                          Нажмите ENTER для продолжения");
  EXPECT_TRUE(s.rowColoured(1, kLightGreen)) << s.dump();
  EXPECT_TRUE(s.rowColoured(2, kRed));
  EXPECT_TRUE(s.rowColoured(3, kLightCyan)) << "the blink bit is never sent";

  console.press(keys::kEnter);
  ASSERT_TRUE(console.waitForText("Сколько вторичных"));
  console.type("1\r220\r12\r1\r4\r50\r");
  ASSERT_TRUE(console.waitForText("Сердечник слабоват!")) << console.screen().dump();
  console.type("1\r");
  ASSERT_TRUE(console.waitFor([](const Win32Screen& now) {
    return now.row(19) == "Нажмите ENTER для выхода из программы";
  })) << console.screen().dump();
  s = console.screen();
  const std::string expected[] = {
      kStars,
      "Сколько вторичных обмоток в трансформаторе? 1",
      "Напряжение первичной обмотки U1 (В) ? 220",
      "Напряжение вторичной обмотки U2 (В) ? 12",
      "Сила тока во вторичной обмотке I2 (A) ? 1",
      " Сечение рабочего керна S (см^2) ? 4",
      " Коэффициент k ? 50",
      "Сердечник слабоват! Продолжить расчёт,? 1- Да; 2 - Ввести данные заново ? 1",
      "*************************************************",
      "Число витков в первичной обмотке W1= 2750",
      "Сила тока в первичной обмотке I1= 5.454545E-02 A",
      "Диаметр провода первичной обмотки D1= .1681558 мм^2",
      "Число витков во вторичной обмотке W2= 154.5",
      "Диаметр провода вторичной обмотки D2= .72 мм^2",
      "**************************************************",
  };
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
    EXPECT_EQ(s.row(4 + i), expected[i]) << s.dump();
  }
  EXPECT_TRUE(s.rowColoured(4, kLightGreen));
  EXPECT_TRUE(s.rowColoured(5, kBrightWhite));
  for (int r = 6; r <= 10; ++r) EXPECT_TRUE(s.rowColoured(r, kYellow)) << r << "\n" << s.dump();
  EXPECT_TRUE(s.rowColoured(11, kLightBlue));
  EXPECT_TRUE(s.rowColoured(12, kLightBlue));
  for (int r = 13; r <= 18; ++r) EXPECT_TRUE(s.rowColoured(r, kMagenta)) << r;

  console.press(keys::kEnter);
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
  EXPECT_EQ(s.row(1), "C:\\> dir");
  EXPECT_EQ(s.row(2), " Volume in drive C has no label.");
  EXPECT_EQ(s.row(3), "C:\\> vornellumbrik");
  EXPECT_EQ(s.row(4), kStars) << s.dump();
  EXPECT_EQ(s.row(5), "                                 Vornellumbrik v 1.2");
  EXPECT_EQ(s.row(6), "                          Нажмите ENTER для продолжения2")
      << "shown, whatever the blink's phase was, with the answer";
  EXPECT_TRUE(s.rowColoured(4, kLightGreen));
  EXPECT_GE(s.cursor.Y, 6) << "the cursor below the program's last screen";
}

}  // namespace
}  // namespace vornellumbrik::test
