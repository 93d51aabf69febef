// A console of the test's own with the program running in it, as a user's
// console window would hold it: the test writes key records into the
// console's input (WriteConsoleInputW), as the console makes them of typed
// keys, and reads back the cells of the active screen buffer
// (ReadConsoleOutputW), the cursor and the modes. One session at a time: a
// process has one console.
//
//   ConsoleSession console;
//   console.start();
//   ASSERT_TRUE(console.waitForText("Нажмите ENTER"));
//   console.press(keys::kEnter);
//   console.type("220\r");
//   const Win32Screen screen = console.screen();
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornellumbrik::test {

// One key as the console reports it: virtual key, virtual scan code, the
// character it types, and the control-key state while it is down.
struct Key {
  WORD virtualKey = 0;
  WORD scanCode = 0;
  wchar_t character = 0;
  DWORD state = 0;
};

namespace keys {
inline constexpr Key kEnter{VK_RETURN, 0x1C, L'\r', 0};
inline constexpr Key kHome{VK_HOME, 0x47, 0, ENHANCED_KEY};
inline constexpr Key kKeypad7{VK_NUMPAD7, 0x47, L'7', NUMLOCK_ON};
inline constexpr Key kInsert{VK_INSERT, 0x52, 0, ENHANCED_KEY};
inline constexpr Key kCtrl{VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED};
inline constexpr Key kCtrlC{'C', 0x2E, 0x03, LEFT_CTRL_PRESSED};
inline constexpr Key kCtrlBreak{VK_CANCEL, 0x46, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY};
inline constexpr Key kCtrlPrintScreen{VK_SNAPSHOT, 0x37, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY};
}  // namespace keys

// The cells of a screen buffer as the test reads them.
struct Win32Screen {
  int columns = 0;
  int rows = 0;
  std::vector<std::string> text;          // each row in UTF-8, trailing blanks removed
  std::vector<std::vector<WORD>> colour;  // each cell's attribute
  COORD cursor{};                         // 0-based
  CONSOLE_CURSOR_INFO cursorInfo{};
  SMALL_RECT window{};

  // Row `row` (1-based), or "" past the end.
  std::string row(int row) const;
  // Every cell of the row that is not blank has attribute `attribute`.
  bool rowColoured(int row, WORD attribute) const;
  std::string dump() const;
};

class ConsoleSession {
 public:
  // A new console for the test (the one the test process had is let go). Its
  // screen buffer starts with `userLines` written in it, the cursor on the
  // line after them, as a shell would leave it.
  explicit ConsoleSession(const std::vector<std::wstring>& userLines = {L"C:\\> vornellumbrik"});
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // Starts the program in this console with the console as its standard
  // handles, or with standard output into the file `outputFile`.
  void start(const std::wstring& arguments = L"",
             const std::optional<std::wstring>& outputFile = std::nullopt);

  void press(const Key& key, int times = 1);
  // Ctrl held down around `key`, with the Ctrl key's own records.
  void withCtrl(const Key& key);
  // Types text of the US layout (ASCII), each character as its key; '\r' is
  // Enter.
  void type(std::string_view text);

  // The active screen buffer now.
  Win32Screen screen() const;
  // Waits until `test` holds for the screen (up to `timeout`).
  bool waitFor(const std::function<bool(const Win32Screen&)>& test,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  bool waitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // The program's exit code once it has ended, or nothing after `timeout`.
  std::optional<DWORD> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // A stop's "Hit any key to return to system": waits for the line and past
  // the quarter second in which keys are dropped, presses a key, and gives
  // the exit code (nothing when the line or the end does not come).
  std::optional<DWORD> hitAnyKey();

  HANDLE input() const { return input_; }
  // The console's own (the user's) screen buffer, whatever is active.
  HANDLE userBuffer() const { return userBuffer_; }
  DWORD inputMode() const;

 private:
  void writeKey(const Key& key, bool down);

  HANDLE input_ = nullptr;
  HANDLE userBuffer_ = nullptr;
  PROCESS_INFORMATION process_{};
};

// What a test puts in or takes out of the console, in UTF-8.
std::string utf8(std::wstring_view text);
std::wstring wide(std::string_view utf8Text);

// The program under test, as a Windows path.
std::wstring programPath();

}  // namespace vornellumbrik::test
