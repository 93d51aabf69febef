// The console control handler: flags set in the system's handler thread,
// callbacks run on the events' own thread.
#include "platform/win32/control_events.h"

#include <memory>

#include "platform/win32/system_error_text.h"

namespace vornellumbrik::platform {
namespace {

// The handler routine's way to the one ControlEvents: a plain function
// pointer has no object of its own. A routine uses the object only with the
// lock held, and close() takes it away under the lock: a routine that comes
// as the object is being closed finds it whole, or not at all.
std::mutex currentLock;
ControlEvents* current = nullptr;

bool isTermination(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// A handled termination: the process ends while the routine stays here.
// Nothing of the object is touched any more: the machine may be gone by the
// time the process ends.
BOOL holdOffTheEnd(DWORD event, BOOL handled) {
  if (handled && isTermination(event)) {
    for (;;) ::Sleep(INFINITE);
  }
  return handled;
}

}  // namespace

BOOL WINAPI consoleControl(DWORD event) {
  BOOL handled = FALSE;
  {
    const std::lock_guard lock(currentLock);
    if (current != nullptr) handled = current->note(event);
  }
  return holdOffTheEnd(event, handled);
}

OpenResult<ControlEvents> ControlEvents::open(Callbacks callbacks) {
  OwnedHandle wake(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!wake) {
    return OpenResult<ControlEvents>::refused("cannot create an event: " +
                                              systemErrorText(::GetLastError()));
  }
  return assemble<ControlEvents>(
      [&] { return std::make_unique<ControlEvents>(std::move(callbacks), std::move(wake)); });
}

ControlEvents::ControlEvents(Callbacks callbacks, OwnedHandle wake)
    : callbacks_(std::move(callbacks)), wake_(std::move(wake)) {
  thread_ = std::thread([this] { run(); });
  {
    const std::lock_guard lock(currentLock);
    current = this;
  }
  ::SetConsoleCtrlHandler(consoleControl, TRUE);
}

ControlEvents::~ControlEvents() {
  close();
}

BOOL ControlEvents::handle(DWORD event) {
  return holdOffTheEnd(event, note(event));
}

BOOL ControlEvents::note(DWORD event) {
  const std::lock_guard lock(noting_);
  if (closed_) return FALSE;
  if (isTermination(event)) {
    terminationPending_.store(event);
    ::SetEvent(wake_.get());
    return TRUE;
  }
  if (event == CTRL_BREAK_EVENT || event == CTRL_C_EVENT) {
    if (!breakCaught_.load()) return FALSE;
    breakPending_.store(true);
    ::SetEvent(wake_.get());
    return TRUE;
  }
  return FALSE;
}

void ControlEvents::run() {
  for (;;) {
    ::WaitForSingleObject(wake_.get(), INFINITE);
    if (stopping_.load()) return;
    if (breakPending_.exchange(false) && callbacks_.onBreak) callbacks_.onBreak();
    const DWORD termination = terminationPending_.exchange(0);
    if (termination != 0 && callbacks_.onTerminate) callbacks_.onTerminate(termination);
  }
}

void ControlEvents::close() {
  {
    const std::lock_guard lock(noting_);
    if (closed_) return;
    closed_ = true;
  }
  ::SetConsoleCtrlHandler(consoleControl, FALSE);
  {
    const std::lock_guard lock(currentLock);
    if (current == this) current = nullptr;
  }
  stopping_.store(true);
  ::SetEvent(wake_.get());
  if (thread_.joinable()) thread_.join();
}

}  // namespace vornellumbrik::platform
