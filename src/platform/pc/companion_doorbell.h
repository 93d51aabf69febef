// A doorbell whose wait looks after its companions: first they write out what
// they gathered (the screen, standard output), then the thread sleeps until a
// ring, waking at each companion's timer to serve it and sleeping on. The
// sleep itself is the platform's own (poll on an eventfd, a condition, a
// window system's event wait); a platform's doorbell is that primitive alone.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/doorbell.h"
#include "platform/pc/wait_companion.h"

namespace vornellumbrik::platform {

class CompanionDoorbell : public Doorbell {
 public:
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;

  void wait() override;

  // Served by every wait from now on, in the order added. Not owned.
  void addCompanion(WaitCompanion& companion) { companions_.push_back(&companion); }

 protected:
  // The platform's sleep: returns true once the doorbell has rung (the ring
  // taken), false when `deadline` (none: no limit) came first. It may also
  // return false early.
  virtual bool sleepUntilRing(Deadline deadline) = 0;

  // The companions' part of a wait, around any sleep of the platform's: a
  // sleep returns true when the wait is over, false to have the timers that
  // are due served and to be called again with the next deadline.
  void serveCompanions(const std::function<bool(Deadline)>& sleep);

 private:
  std::vector<WaitCompanion*> companions_;
};

}  // namespace vornellumbrik::platform
