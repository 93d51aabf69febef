// The doorbell of the Windows console platform: an auto-reset event. A ring
// is one SetEvent (any thread, no lock); a wait sleeps in
// WaitForMultipleObjects around the companions' output and timers
// (CompanionDoorbell), so an idle prompt uses no processor time.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/pc/companion_doorbell.h"

namespace vornellumbrik::platform {

class Win32Doorbell final : public CompanionDoorbell {
 public:
  // Throws std::system_error when the event cannot be made.
  Win32Doorbell();
  ~Win32Doorbell() override;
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

  HANDLE event_ = nullptr;
};

}  // namespace vornellumbrik::platform
