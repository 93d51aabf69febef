// Something the doorbell's wait looks after while the dialogue thread sleeps:
// output to hand to its device first, and a timer of its own (the blinking of
// a screen that blinks its cells itself).
#pragma once

#include <chrono>
#include <optional>

namespace vornellumbrik::platform {

class WaitCompanion {
 public:
  virtual ~WaitCompanion() = default;
  // Before the thread blocks: write out what is gathered.
  virtual void beforeWait() = 0;
  // When the companion next needs the thread, if at all.
  virtual std::optional<std::chrono::steady_clock::time_point> deadline() { return std::nullopt; }
  // That time has come (called on the waiting thread, inside the wait).
  virtual void onDeadline() {}
};

}  // namespace vornellumbrik::platform
