// The steady host: absolute-deadline sleeps between periods, a wait on the
// wake counter between runs.
#include "platform/pc/tone_host.h"

namespace vornellumbrik::platform {

void SteadyToneHost::sleep(Ticket ticket, std::optional<Clock::time_point> until) {
  if (until) {
    std::this_thread::sleep_until(*until);
    return;
  }
  // A wake sees `sleeping_` and notifies, or this sees its count.
  sleeping_.store(true, std::memory_order_seq_cst);
  if (wakes_.load(std::memory_order_seq_cst) == ticket)
    wakes_.wait(ticket, std::memory_order_seq_cst);
  sleeping_.store(false, std::memory_order_seq_cst);
}

void SteadyToneHost::wake() {
  wakes_.fetch_add(1, std::memory_order_seq_cst);
  if (sleeping_.load(std::memory_order_seq_cst)) wakes_.notify_one();
}

}  // namespace vornellumbrik::platform
