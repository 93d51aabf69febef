// The event doorbell: a ring, and the wait that the companions' wait sleeps in.
#include "platform/win32/win32_doorbell.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>

#include "platform/win32/system_error_text.h"

namespace vornellumbrik::platform {
namespace {

// Milliseconds from now to `deadline`, rounded up: a wait never ends early.
DWORD timeoutUntil(CompanionDoorbell::Deadline deadline) {
  if (!deadline) return INFINITE;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return static_cast<DWORD>(std::clamp<long long>(left.count(), 0, INFINITE - 1));
}

}  // namespace

OpenResult<Win32Doorbell> Win32Doorbell::open() {
  OwnedHandle event(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!event) {
    return OpenResult<Win32Doorbell>::refused("cannot create an event: " +
                                              systemErrorText(::GetLastError()));
  }
  return OpenResult<Win32Doorbell>(std::make_unique<Win32Doorbell>(std::move(event)));
}

void Win32Doorbell::ring() {
  ::SetEvent(event_.get());
}

Win32Doorbell::Woken Win32Doorbell::waitFor(HANDLE handle) {
  Woken woken = Woken::rang;
  serveCompanions([&](Deadline deadline) {
    const std::optional<Woken> w = sleep(deadline, handle);
    if (w) woken = *w;
    return w.has_value();
  });
  return woken;
}

std::optional<Win32Doorbell::Woken> Win32Doorbell::sleep(Deadline deadline, HANDLE handle) {
  const HANDLE handles[2] = {event_.get(), handle};
  const DWORD count = handle != nullptr ? 2 : 1;
  const DWORD result = ::WaitForMultipleObjects(count, handles, FALSE, timeoutUntil(deadline));
  if (result == WAIT_OBJECT_0) return Woken::rang;
  if (result == WAIT_OBJECT_0 + 1) return Woken::signalled;
  if (result == WAIT_FAILED) {
    // A handle that is no longer open (a fault of the program's): no way for
    // a run to end, but a fault, which the last resort reports.
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "WaitForMultipleObjects");
  }
  return std::nullopt;
}

}  // namespace vornellumbrik::platform
