// The breaks let through, and the other way of each dropped.
#include "platform/win32/break_presses.h"

namespace vornellumbrik::platform {

bool BreakPresses::admit(Way way, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const bool echo = last_ != Clock::time_point{} && way != lastWay_ && now - last_ < kEcho;
  if (echo) {
    // The other way of the press let through: dropped once only.
    last_ = {};
    return false;
  }
  last_ = now;
  lastWay_ = way;
  return true;
}

}  // namespace vornellumbrik::platform
