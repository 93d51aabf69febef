// The keys of a console window as the program takes them: keypad 7 is not
// Home, Ctrl+Break comes as a key record (as wine's console sends it),
// Ctrl+Print Screen switches the printer echo on (and with no printer the
// run stops with error 57), and a changed buffer size is put right and
// repainted.
#include <gtest/gtest.h>

#include <string>

#include "win32/support/console_session.h"

namespace vornellumbrik::test {
namespace {

using namespace std::chrono_literals;

const std::string kWindings = "Сколько вторичных обмоток в трансформаторе? ";

// Started, and at the question of how many windings.
void toWindings(ConsoleSession& console) {
  console.start();
  ASSERT_TRUE(console.waitForText("Нажмите ENTER для продолжения"));
  console.press(keys::kEnter);
  ASSERT_TRUE(console.waitForText("Сколько вторичных"));
}

TEST(CalculatorInWin32Console, Keypad7TypesASevenAndHomeGoesToTheStart) {
  ConsoleSession console;
  toWindings(console);
  console.type("12");
  console.press(keys::kHome);
  ASSERT_TRUE(console.waitFor([](const Win32Screen& s) { return s.cursor.X == 44; }))
      << "Home: the cursor at the entry's start\n"
      << console.screen().dump();
  console.press(keys::kKeypad7);
  EXPECT_TRUE(console.waitFor([](const Win32Screen& s) { return s.row(5) == kWindings + "72"; }))
      << "keypad 7 with Num Lock types over the 1\n"
      << console.screen().dump();
  console.press(keys::kEnter);
  EXPECT_TRUE(console.waitForText("U1 (В) ?")) << console.screen().dump();
}

TEST(CalculatorInWin32Console, CtrlBreakAsAKeyRecordBreaks) {
  ConsoleSession console;
  toWindings(console);
  console.type("3");
  console.withCtrl(keys::kCtrlBreak);
  ASSERT_TRUE(console.waitForText("*Break*")) << console.screen().dump();
  EXPECT_EQ(console.hitAnyKey(), 130U);
}

TEST(CalculatorInWin32Console, CtrlPrintScreenEchoesToThePrinterAndNoPrinterIsError57) {
  ConsoleSession console;
  toWindings(console);
  console.withCtrl(keys::kCtrlPrintScreen);
  console.type("1\r");
  ASSERT_TRUE(console.waitForText("Device I/O error")) << console.screen().dump();
  EXPECT_EQ(console.hitAnyKey(), 57U);
}

TEST(CalculatorInWin32Console, AChangedBufferSizeIsPutRightAndRepainted) {
  ConsoleSession console;
  toWindings(console);
  const HANDLE active =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  // Something else draws over the program's cells, and the buffer grows.
  CHAR_INFO smudge[10];
  for (CHAR_INFO& c : smudge) c = CHAR_INFO{{L'#'}, 0x4F};
  SMALL_RECT where{0, 1, 9, 1};
  ::WriteConsoleOutputW(active, smudge, COORD{10, 1}, COORD{0, 0}, &where);
  ::SetConsoleScreenBufferSize(active, COORD{100, 40});
  ::CloseHandle(active);
  EXPECT_TRUE(console.waitFor([](const Win32Screen& s) {
    return s.columns == 80 && s.rows == 25 &&
           s.row(2) == "                                 Vornellumbrik v 1.2";
  })) << console.screen().dump();
  console.type("2\r");
  EXPECT_TRUE(console.waitForText("U1 (В) ?")) << "the dialogue goes on";
}

}  // namespace
}  // namespace vornellumbrik::test
