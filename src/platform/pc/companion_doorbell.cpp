// The wait of a doorbell with companions: their output first, then sleeps
// broken by their timers.
#include "platform/pc/companion_doorbell.h"

namespace vornellumbrik::platform {

void CompanionDoorbell::wait() {
  serveCompanions([this](Deadline deadline) { return sleepUntilRing(deadline); });
}

void CompanionDoorbell::serveCompanions(const std::function<bool(Deadline)>& sleep) {
  for (WaitCompanion* c : companions_) c->beforeWait();
  for (;;) {
    Deadline due;
    for (WaitCompanion* c : companions_) {
      const Deadline d = c->deadline();
      if (d && (!due || *d < *due)) due = d;
    }
    if (sleep(due)) return;
    const auto now = std::chrono::steady_clock::now();
    for (WaitCompanion* c : companions_) {
      const Deadline d = c->deadline();
      if (d && *d <= now) c->onDeadline();
    }
  }
}

}  // namespace vornellumbrik::platform
