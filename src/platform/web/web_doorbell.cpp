// The web doorbell: a flag, and the host's sleep.
#include "platform/web/web_doorbell.h"

#include <algorithm>

#include "platform/web/web_host.h"

namespace vornellumbrik::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The host's sleep until `deadline` (none: no limit).
void sleepUntil(CompanionDoorbell::Deadline deadline) {
  double milliseconds = -1;
  if (deadline) {
    const auto left = std::chrono::duration<double, std::milli>(*deadline - Clock::now());
    milliseconds = std::max(left.count(), 0.0);
  }
  web::sleep(milliseconds);
}

}  // namespace

void WebDoorbell::ring() {
  if (rung_) return;
  rung_ = true;
  web::wake();
}

bool WebDoorbell::sleepUntilRing(Deadline deadline) {
  if (!rung_) sleepUntil(deadline);
  const bool rang = rung_;
  rung_ = false;
  return rang;
}

void WebDoorbell::pause(std::chrono::milliseconds length) {
  const Clock::time_point end = Clock::now() + length;
  serveCompanions([end](Deadline deadline) {
    sleepUntil(deadline && *deadline < end ? *deadline : end);
    return Clock::now() >= end;
  });
}

}  // namespace vornellumbrik::platform
