// The steady host: waits on a condition until a deadline or a wake.
#include "platform/pc/tone_host.h"

namespace vornellumbrik::platform {

void SteadyToneHost::sleep(Ticket ticket, std::optional<Clock::time_point> until) {
  std::unique_lock lock(mutex_);
  // A wake sees `sleeping_` and notifies under the lock, or this sees its
  // count.
  sleeping_.store(true, std::memory_order_seq_cst);
  const auto woken = [&] { return wakes_.load(std::memory_order_seq_cst) != ticket; };
  if (until) {
    woken_.wait_until(lock, *until, woken);
  } else {
    woken_.wait(lock, woken);
  }
  sleeping_.store(false, std::memory_order_seq_cst);
}

void SteadyToneHost::wake() {
  wakes_.fetch_add(1, std::memory_order_seq_cst);
  if (!sleeping_.load(std::memory_order_seq_cst)) return;
  std::lock_guard lock(mutex_);
  woken_.notify_one();
}

}  // namespace vornellumbrik::platform
