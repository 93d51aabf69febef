// The console platform's own parts in a console of the test's own, where
// they need one: the keyboard says so when the console's input can no longer
// be read; the screen's buffer is shown only when the machine asks; and at
// the end the user's buffer is given back whatever the program's buffer met,
// with the last screen written into it row by row however wide it is.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_doorbell.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_screen.h"
#include "win32/support/console_session.h"

namespace vornellumbrik::test {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until `done` holds.
template <typename Condition>
bool eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The console's active screen buffer, opened anew (CONOUT$ names the one
// active when it is opened).
HANDLE activeBuffer() {
  return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

void write(platform::Win32Screen& screen, std::uint8_t row, const std::string& text) {
  screen.writeCells(row, 1, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                    0x07);
}

// An input that waits as ready but gives no records (wine's console output
// handle, taken for the input): the reader says so, once, rather than end
// without a word and leave the run waiting for a key.
TEST(Win32ConsoleKeyboard, AnInputThatCannotBeReadIsSaidOnce) {
  ConsoleSession console(std::vector<std::wstring>{});
  const HANDLE notAnInput = activeBuffer();
  ASSERT_NE(notAnInput, INVALID_HANDLE_VALUE);
  auto doorbell = platform::Win32Doorbell::open();
  ASSERT_TRUE(doorbell) << doorbell.refusal();
  std::atomic<int> failures{0};
  auto keyboard =
      platform::Win32Keyboard::open(notAnInput, *doorbell, {}, [&failures] { ++failures; });
  ASSERT_TRUE(keyboard) << keyboard.refusal();
  EXPECT_TRUE(eventually([&] { return failures.load() > 0; })) << "the reader ended unsaid";
  keyboard->close();
  EXPECT_EQ(failures.load(), 1);
  ::CloseHandle(notAnInput);
}

// The machine shows the program's buffer last, once the keys are its own:
// opening the screen leaves the user's buffer showing.
TEST(Win32ConsoleScreen, IsShownOnlyWhenAsked) {
  ConsoleSession console;
  auto screen = platform::Win32Screen::open(console.userBuffer());
  ASSERT_TRUE(screen) << screen.refusal();
  EXPECT_EQ(console.screen().row(1), "C:\\> vornellumbrik") << "the user's buffer still shows";
  ASSERT_TRUE(screen->show());
  const Win32Screen shown = console.screen();
  EXPECT_EQ(shown.columns, 80);
  EXPECT_EQ(shown.row(1), "") << shown.dump();
  screen->close();
  EXPECT_EQ(console.screen().row(1), "C:\\> vornellumbrik");
}

// The program's buffer made too small behind the program's back: moving the
// cursor past its end fails. The close still hands the last screen over and
// makes the user's buffer active again.
TEST(Win32ConsoleScreen, AfterAFailedWriteTheCloseStillGivesTheUsersBufferBack) {
  ConsoleSession console;
  auto screen = platform::Win32Screen::open(console.userBuffer());
  ASSERT_TRUE(screen) << screen.refusal();
  int failures = 0;
  screen->onWriteFailed([&failures] { ++failures; });
  ASSERT_TRUE(screen->show());
  write(*screen, 1, "HELLO");
  screen->flush();
  const HANDLE programs = activeBuffer();
  const SMALL_RECT tiny{0, 0, 0, 0};
  ::SetConsoleWindowInfo(programs, TRUE, &tiny);
  ASSERT_NE(::SetConsoleScreenBufferSize(programs, COORD{10, 5}), 0);
  ::CloseHandle(programs);
  screen->setCursorShape(platform::CursorSetting::normal);
  screen->moveCursor(20, 70);
  screen->flush();
  ASSERT_EQ(failures, 1) << "the cursor past the buffer's end was set";
  screen->close();
  const Win32Screen after = console.screen();
  EXPECT_EQ(after.row(1), "C:\\> vornellumbrik") << after.dump();
  EXPECT_EQ(after.row(2), "HELLO") << after.dump();
}

// A user's buffer far wider than the program's screen (Windows' console
// takes no write of such a buffer's width times the rows at once): each row
// goes in on its own, what the user had to the right of the program's
// columns is blanked, and the cursor follows the program's.
TEST(Win32ConsoleScreen, TheLastScreenGoesIntoAWideBufferRowByRow) {
  ConsoleSession console;
  const HANDLE user = console.userBuffer();
  ASSERT_NE(::SetConsoleScreenBufferSize(user, COORD{2000, 300}), 0);
  const std::wstring old(40, L'x');
  DWORD written = 0;
  for (SHORT r = 1; r <= 3; ++r) {
    ::WriteConsoleOutputCharacterW(user, old.data(), static_cast<DWORD>(old.size()), COORD{1500, r},
                                   &written);
  }
  auto screen = platform::Win32Screen::open(user);
  ASSERT_TRUE(screen) << screen.refusal();
  ASSERT_TRUE(screen->show());
  write(*screen, 1, "first");
  write(*screen, 2, "second");
  write(*screen, 3, "third");
  screen->moveCursor(3, 6);
  screen->close();
  const Win32Screen after = console.screen();
  EXPECT_EQ(after.columns, 2000);
  EXPECT_EQ(after.row(1), "C:\\> vornellumbrik") << after.dump();
  EXPECT_EQ(after.row(2), "first");
  EXPECT_EQ(after.row(3), "second");
  EXPECT_EQ(after.row(4), "third");
  EXPECT_EQ(after.cursor.X, 5);
  EXPECT_EQ(after.cursor.Y, 3);
}

}  // namespace
}  // namespace vornellumbrik::test
