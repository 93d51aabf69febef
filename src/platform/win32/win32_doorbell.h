// The doorbell of the Windows console platform: an auto-reset event. A ring
// is one SetEvent (any thread, no lock); a wait sleeps in
// WaitForMultipleObjects around the companions' output and timers
// (CompanionDoorbell), so an idle prompt uses no processor time.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/open_result.h"
#include "platform/pc/companion_doorbell.h"
#include "platform/win32/owned_handle.h"

namespace vornellumbrik::platform {

class Win32Doorbell final : public CompanionDoorbell {
 public:
  // Refused, with the line to show, when the event cannot be made.
  static OpenResult<Win32Doorbell> open();
  // On an auto-reset event made beforehand.
  explicit Win32Doorbell(OwnedHandle event) : event_(std::move(event)) {}
  Win32Doorbell(const Win32Doorbell&) = delete;
  Win32Doorbell& operator=(const Win32Doorbell&) = delete;

  void ring() override;

  enum class Woken { rang, signalled };
  // Waits for a ring or until `handle` is signalled; a ring wins when both
  // have come.
  Woken waitFor(HANDLE handle);

 protected:
  bool sleepUntilRing(Deadline deadline) override { return sleep(deadline, nullptr).has_value(); }

 private:
  // One wait for the event (and `handle`, unless null) until `deadline`;
  // nothing when the time ran out.
  std::optional<Woken> sleep(Deadline deadline, HANDLE handle);

  const OwnedHandle event_;
};

}  // namespace vornellumbrik::platform
