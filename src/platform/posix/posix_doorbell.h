// The doorbell of the real platform: an eventfd. A ring is one write (safe in
// a signal handler, takes no lock); a wait sleeps in poll, around the
// companions' output and timers (CompanionDoorbell). An idle prompt thus uses
// no CPU.
#pragma once

#include <optional>

#include "platform/pc/companion_doorbell.h"

namespace vornellumbrik::platform {

class PosixDoorbell final : public CompanionDoorbell {
 public:
  PosixDoorbell();
  ~PosixDoorbell() override;
  PosixDoorbell(const PosixDoorbell&) = delete;
  PosixDoorbell& operator=(const PosixDoorbell&) = delete;

  void ring() override;

  enum class Woken { rang, readable };
  // Waits for a ring or until `fd` is readable (or at its end); fd -1 waits
  // for a ring only. A ring wins when both have come.
  Woken waitFor(int fd);

 protected:
  bool sleepUntilRing(Deadline deadline) override { return poll(deadline, -1).has_value(); }

 private:
  // One poll of the eventfd and `fd` until `deadline`; nothing when the time
  // ran out or a signal came.
  std::optional<Woken> poll(Deadline deadline, int fd);

  int eventFd_ = -1;
};

}  // namespace vornellumbrik::platform
