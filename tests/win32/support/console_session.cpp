// The test's console: made, written with key records, read cell by cell.
#include "win32/support/console_session.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace vornellumbrik::test {
namespace {

using namespace std::chrono_literals;

// Sharing for both reading and writing lets several handles to one console be open together. An
// inheritable handle can be passed on to the started program; the test's own handles are not.
HANDLE openConsole(const wchar_t* name, bool inheritable) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, inheritable ? TRUE : FALSE};
  const HANDLE h =
      ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &security, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open the console");
  return h;
}

// Cells right of the text read as spaces, so an empty row becomes "" and tests can compare without
// padding. Leading spaces stay, because they carry the text's column.
std::string rightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// Converts in two passes, the first only measuring. The length is given explicitly, so no
// terminator is counted; empty text returns early because the conversion call refuses a length of
// 0.
std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

std::wstring wide(std::string_view utf8Text) {
  if (utf8Text.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(),
                                      static_cast<int>(utf8Text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), out.data(),
                        n);
  return out;
}

std::wstring programPath() {
  // The build names it by its path on the host; wine's drive Z: is the
  // host's root.
  std::wstring path = wide(VORNELLUMBRIK_PROGRAM);
  // For example /build/app.exe becomes Z:\build\app.exe, while a path that begins with a drive
  // letter only has its slashes turned.
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path.starts_with(L"\\") ? L"Z:" + path : path;
}

// Rows count from 1, as in the golden screen. A row outside the text read gives "", the same as a
// blank one.
std::string Win32Screen::row(int r) const {
  return r >= 1 && r <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(r - 1)] : "";
}

// True when the row has ink and every inked cell has exactly this attribute; a blank row is false,
// so callers must treat it apart.
bool Win32Screen::rowColoured(int r, WORD attribute) const {
  if (r < 1 || r > rows) return false;
  // Widened again so that an index counts cells: a Cyrillic letter takes two bytes in UTF-8, and
  // byte positions would drift away from the colour columns.
  const std::wstring cells = wide(row(r));
  bool inked = false;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (cells[c] == L' ') continue;
    inked = true;
    if (colour[static_cast<std::size_t>(r - 1)][c] != attribute) return false;
  }
  return inked;
}

std::string Win32Screen::dump() const {
  std::string out = std::to_string(columns) + "x" + std::to_string(rows) + ", cursor " +
                    std::to_string(cursor.X + 1) + "," + std::to_string(cursor.Y + 1) + "\n";
  for (int r = 1; r <= rows; ++r) out += std::to_string(r) + "|" + row(r) + "\n";
  return out;
}

// A process can have only one console, so any present one is let go before a new one is made.
ConsoleSession::ConsoleSession(const std::vector<std::wstring>& userLines) {
  ::FreeConsole();
  if (::AllocConsole() == 0) throw std::runtime_error("no console (is there a display?)");
  input_ = openConsole(L"CONIN$", false);
  // Opened before any program runs, while the user's buffer is the active one. The handle stays
  // with that buffer even when another is shown later.
  userBuffer_ = openConsole(L"CONOUT$", false);
  for (const std::wstring& line : userLines) {
    // Each line ends with a return and a line feed, so the cursor is left at the start of the row
    // below the last line.
    const std::wstring text = line + L"\r\n";
    DWORD written = 0;
    ::WriteConsoleW(userBuffer_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

ConsoleSession::~ConsoleSession() {
  if (process_.hProcess != nullptr) {
    // A zero timeout only asks whether the program still runs, as after a failed assertion. It is
    // then ended and given up to five seconds to go before the handles and the console are
    // released.
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_.hProcess, 1);
      ::WaitForSingleObject(process_.hProcess, 5000);
    }
    ::CloseHandle(process_.hProcess);
    ::CloseHandle(process_.hThread);
  }
  ::CloseHandle(input_);
  ::CloseHandle(userBuffer_);
  ::FreeConsole();
}

// Gives the program the console as standard input and error, and as output too unless a file is
// named. The console handles are opened anew as inheritable; the copies here are closed once the
// program has its own.
void ConsoleSession::start(const std::wstring& arguments,
                           const std::optional<std::wstring>& outputFile) {
  const HANDLE in = openConsole(L"CONIN$", true);
  const HANDLE console = openConsole(L"CONOUT$", true);
  HANDLE out = console;
  if (outputFile) {
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    out = ::CreateFileW(outputFile->c_str(), GENERIC_WRITE, FILE_SHARE_READ, &security,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = console;
  // The quotes keep a path with spaces in one piece. The string must be writable, since
  // CreateProcessW may change the command line in place.
  std::wstring commandLine = L"\"" + programPath() + L"\" " + arguments;
  const BOOL created = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process_);
  ::CloseHandle(in);
  ::CloseHandle(console);
  // Without an output file both names hold the same handle, which must be closed only once.
  if (out != console) ::CloseHandle(out);
  // Checked after the closing, so a failed start leaks none of these handles.
  if (created == 0) throw std::runtime_error("cannot start the program");
}

void ConsoleSession::writeKey(const Key& key, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& k = record.Event.KeyEvent;
  k.bKeyDown = down ? TRUE : FALSE;
  k.wRepeatCount = 1;
  k.wVirtualKeyCode = key.virtualKey;
  k.wVirtualScanCode = key.scanCode;
  k.uChar.UnicodeChar = key.character;
  k.dwControlKeyState = key.state;
  DWORD written = 0;
  ::WriteConsoleInputW(input_, &record, 1, &written);
}

void ConsoleSession::press(const Key& key, int times) {
  for (int i = 0; i < times; ++i) {
    writeKey(key, true);
    writeKey(key, false);
  }
}

// Sends what a keyboard would: Ctrl down, the key down and up with the Ctrl state set, then Ctrl
// up. The last record has state 0 because Ctrl is no longer held.
void ConsoleSession::withCtrl(const Key& key) {
  writeKey(keys::kCtrl, true);
  Key held = key;
  held.state |= LEFT_CTRL_PRESSED;
  press(held);
  Key released = keys::kCtrl;
  released.state = 0;
  writeKey(released, false);
}

// Takes each byte as one character, so the text must be ASCII; a return is sent as the Enter key.
void ConsoleSession::type(std::string_view text) {
  for (const char c : text) {
    if (c == '\r') {
      press(keys::kEnter);
      continue;
    }
    // The low byte is the virtual key and bit 0x100 says that Shift is needed. On a US layout "A"
    // gives 0x141: key 0x41 with Shift. Shift appears only in the record's state, not as a key
    // press of its own.
    const SHORT scan = ::VkKeyScanW(static_cast<wchar_t>(c));
    const auto virtualKey = static_cast<WORD>(scan & 0xFF);
    const bool shifted = (scan & 0x100) != 0;
    press(Key{virtualKey, static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)),
              static_cast<wchar_t>(c), shifted ? static_cast<DWORD>(SHIFT_PRESSED) : 0});
  }
}

// If the mode cannot be read the result is 0, the same as a mode with no flags set.
DWORD ConsoleSession::inputMode() const {
  DWORD mode = 0;
  ::GetConsoleMode(input_, &mode);
  return mode;
}

Win32Screen ConsoleSession::screen() const {
  // The active buffer: CONOUT$ names the one active when it is opened.
  const HANDLE buffer = openConsole(L"CONOUT$", false);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  Win32Screen s;
  // On failure the screen stays without rows, so a waiting test simply looks again.
  if (::GetConsoleScreenBufferInfo(buffer, &info) != 0) {
    s.columns = info.dwSize.X;
    // A user's buffer can be hundreds of rows tall; only the top 60 are read, and text further
    // down is not found.
    s.rows = std::min<int>(info.dwSize.Y, 60);
    s.cursor = info.dwCursorPosition;
    s.window = info.srWindow;
    ::GetConsoleCursorInfo(buffer, &s.cursorInfo);
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(s.columns));
    // Read one row at a time, so even a buffer 2000 columns wide needs only a single row of cells
    // per call.
    for (int r = 0; r < s.rows; ++r) {
      SMALL_RECT region{0, static_cast<SHORT>(r), static_cast<SHORT>(s.columns - 1),
                        static_cast<SHORT>(r)};
      ::ReadConsoleOutputW(buffer, cells.data(), COORD{static_cast<SHORT>(s.columns), 1},
                           COORD{0, 0}, &region);
      std::wstring line;
      std::vector<WORD> colours;
      for (const CHAR_INFO& c : cells) {
        line += c.Char.UnicodeChar;
        colours.push_back(c.Attributes);
      }
      // Only the text is trimmed. The colours keep every column, so blank cells can be checked
      // too.
      s.text.push_back(rightTrimmed(utf8(line)));
      s.colour.push_back(std::move(colours));
    }
  }
  ::CloseHandle(buffer);
  return s;
}

// Looks before it checks the clock, so the test runs at least once even with a timeout of zero.
// Every look reads the screen afresh, and the last may come slightly after the deadline.
bool ConsoleSession::waitFor(const std::function<bool(const Win32Screen&)>& test,
                             std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (test(screen())) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// The text must lie within one row; a phrase wrapped onto the next is not found.
bool ConsoleSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) const {
  return waitFor(
      [&](const Win32Screen& s) {
        return std::any_of(s.text.begin(), s.text.end(),
                           [&](const std::string& r) { return r.find(text) != std::string::npos; });
      },
      timeout);
}

// No value means the program was still running at the timeout; it is left running for the
// destructor to end.
std::optional<DWORD> ConsoleSession::waitForExit(std::chrono::milliseconds timeout) {
  if (::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) !=
      WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

// No value can mean either that the prompt never appeared or that the program did not exit after
// the key.
std::optional<DWORD> ConsoleSession::hitAnyKey() {
  if (!waitForText("Hit any key to return to system")) return std::nullopt;
  std::this_thread::sleep_for(400ms);
  type("x");
  return waitForExit();
}

}  // namespace vornellumbrik::test
