// The console control handler: flags set in the system's handler thread,
// callbacks run on the events' own thread.
#include "platform/win32/control_events.h"

#include <memory>

#include "platform/win32/system_error_text.h"

namespace vornellumbrik::platform {
namespace {

// The handler routine's way to the one ControlEvents: a plain function
// pointer has no object of its own.
std::atomic<ControlEvents*> current{nullptr};

BOOL WINAPI consoleControl(DWORD event) {
  ControlEvents* events = current.load();
  return events != nullptr ? events->handle(event) : FALSE;
}

bool isTermination(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

}  // namespace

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
  current.store(this);
  ::SetConsoleCtrlHandler(consoleControl, TRUE);
}

ControlEvents::~ControlEvents() {
  close();
}

BOOL ControlEvents::handle(DWORD event) {
  if (isTermination(event)) {
    terminationPending_.store(event);
    ::SetEvent(wake_.get());
    // Nothing of this object is touched after the wake: the machine may be
    // gone by the time the process ends.
    for (;;) ::Sleep(INFINITE);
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
  if (closed_) return;
  closed_ = true;
  ::SetConsoleCtrlHandler(consoleControl, FALSE);
  ControlEvents* self = this;
  current.compare_exchange_strong(self, nullptr);
  stopping_.store(true);
  ::SetEvent(wake_.get());
  if (thread_.joinable()) thread_.join();
}

}  // namespace vornellumbrik::platform
