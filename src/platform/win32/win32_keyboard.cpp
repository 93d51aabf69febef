// The console keyboard: its input mode, its reader thread, and the one break
// of a Ctrl+Break that comes two ways.
#include "platform/win32/win32_keyboard.h"

#include <array>

#include "platform/win32/system_error_text.h"
#include "platform/win32/win32_keys.h"

namespace vornellumbrik::platform {
namespace {

// Key and window events only; with the extended flags and without quick
// edit, the mouse selects nothing (a selection would hold the program's
// output). No processed input, no line input, no echo.
constexpr DWORD kRawInputMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

}  // namespace

// Blocks until `stop` is set or the input fails, and calls `dispatch` on the calling thread, so a
// slow `dispatch` holds up both reading and stopping.
ReaderEnd readConsoleRecords(HANDLE input, HANDLE stop,
                             const std::function<void(const INPUT_RECORD&)>& dispatch) {
  std::array<INPUT_RECORD, 64> records{};
  // `stop` comes first because the wait reports the lowest signalled index: with both set, the
  // loop ends even while records keep coming.
  const HANDLE handles[2] = {stop, input};
  for (;;) {
    const DWORD woken = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0) return ReaderEnd::stopped;
    if (woken != WAIT_OBJECT_0 + 1) return ReaderEnd::failed;
    DWORD count = 0;
    if (::ReadConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &count) ==
        0) {
      return ReaderEnd::failed;
    }
    // A batch is handed over whole, up to 64 records, before `stop` is looked at again.
    for (DWORD i = 0; i < count; ++i) dispatch(records[i]);
  }
}

OpenResult<Win32Keyboard> Win32Keyboard::open(HANDLE input, Doorbell& doorbell,
                                              std::function<void()> onResize,
                                              std::function<void()> onReadFailed) {
  // Reads the thread's last error, so it has to be called straight after the call that failed.
  const auto refused = [](const char* what) {
    return OpenResult<Win32Keyboard>::refused(what + systemErrorText(::GetLastError()));
  };
  // Read before anything is changed: this is the mode to give back, and the call fails on a handle
  // that is no console's.
  DWORD mode = 0;
  if (::GetConsoleMode(input, &mode) == 0) return refused("cannot read the console's input: ");
  OwnedHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stop) return refused("cannot create an event: ");
  if (::SetConsoleMode(input, kRawInputMode) == 0) {
    return refused("cannot set the console's input mode: ");
  }
  OpenResult<Win32Keyboard> keyboard = assemble<Win32Keyboard>([&] {
    return std::unique_ptr<Win32Keyboard>(new Win32Keyboard(
        input, mode, doorbell, std::move(onResize), std::move(onReadFailed), std::move(stop)));
  });
  // A keyboard whose constructor threw runs no destructor, so close() never gives the mode back;
  // it is done here.
  if (!keyboard) ::SetConsoleMode(input, mode);
  return keyboard;
}

Win32Keyboard::Win32Keyboard(HANDLE input, DWORD originalMode, Doorbell& doorbell,
                             std::function<void()> onResize, std::function<void()> onReadFailed,
                             OwnedHandle stop)
    : input_(input),
      originalMode_(originalMode),
      keys_(doorbell),
      onResize_(std::move(onResize)),
      onReadFailed_(std::move(onReadFailed)),
      stop_(std::move(stop)) {
  // Started in the body, once the members that readerLoop() uses are initialised.
  reader_ = std::thread([this] { readerLoop(); });
}

Win32Keyboard::~Win32Keyboard() {
  close();
}

// Joins the reader, so it must not be called from `onResize` or `onReadFailed`, which run on that
// thread. The mode goes back only after the join, when nothing reads under the raw mode any more.
void Win32Keyboard::close() {
  if (closed_) return;
  closed_ = true;
  ::SetEvent(stop_.get());
  if (reader_.joinable()) reader_.join();
  ::SetConsoleMode(input_, originalMode_);
}

void Win32Keyboard::readerLoop() {
  const ReaderEnd end = readConsoleRecords(
      input_, stop_.get(), [this](const INPUT_RECORD& record) { dispatch(record); });
  if (end == ReaderEnd::failed && onReadFailed_) onReadFailed_();
}

void Win32Keyboard::dispatch(const INPUT_RECORD& record) {
  switch (record.EventType) {
    case KEY_EVENT:
      dispatchKey(record.Event.KeyEvent);
      break;
    case WINDOW_BUFFER_SIZE_EVENT:
      if (onResize_) onResize_();
      break;
    default:
      break;  // focus, menu and mouse events mean nothing here
  }
}

void Win32Keyboard::dispatchKey(const KEY_EVENT_RECORD& key) {
  // The press decides and its release follows: if the break event already delivered this press,
  // admit() returns false, and both the key-down record and the later key-up are dropped.
  if (key.wVirtualKeyCode == VK_CANCEL) {
    if (key.bKeyDown) {
      droppingBreakRecord_ =
          !breaks_.admit(BreakPresses::Way::keyRecord, BreakPresses::Clock::now());
    }
    if (droppingBreakRecord_) return;
  }
  // One record can give several deliveries: a press with a repeat count of 3 is delivered three
  // times.
  for (const pc::KeyDelivery& d : keyDeliveries(key)) keys_.deliver(d);
}

// Asks the same `breaks_` as dispatchKey(), so whichever way is admitted delivers the break.
void Win32Keyboard::deliverBreakEvent() {
  if (breaks_.admit(BreakPresses::Way::event, BreakPresses::Clock::now())) keys_.deliverBreak();
}

}  // namespace vornellumbrik::platform
