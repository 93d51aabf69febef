// The in-memory doorbell: a wait runs the scripted world's advancers.
#include "platform/memory/memory_doorbell.h"

namespace vornellumbrik::platform {

void MemoryDoorbell::wait() {
  ++waits_;
  if (rung_) {
    rung_ = false;
    return;
  }
  for (const Advancer& advance : advancers_) {
    if (advance()) {
      rung_ = false;
      return;
    }
  }
  throw WaitForever{};
}

}  // namespace vornellumbrik::platform
