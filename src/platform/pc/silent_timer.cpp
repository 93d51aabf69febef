// The silent timer: a run's periods paced on the monotonic clock, a sleep
// between runs.
#include "platform/pc/silent_timer.h"

#include <vector>

#include "platform/pc/period_clock.h"
#include "platform/pc/period_pacer.h"

namespace vornellumbrik::platform {
SilentTimer::SilentTimer(ToneClock& clock) : clock_(clock) {
  thread_ = std::thread([this] { run(); });
}

void SilentTimer::wake() {
  wakes_.fetch_add(1, std::memory_order_seq_cst);
  wakes_.notify_one();
}

void SilentTimer::stop() {
  if (!thread_.joinable()) return;
  quit_.store(true, std::memory_order_seq_cst);
  wake();
  thread_.join();
}

void SilentTimer::sleepIdle() {
  const std::uint32_t seen = wakes_.load(std::memory_order_seq_cst);
  if (!clock_.runWaiting() && !quit_.load(std::memory_order_seq_cst)) {
    wakes_.wait(seen, std::memory_order_seq_cst);
  }
}

void SilentTimer::run() {
  std::vector<std::int16_t> samples(clock_.longestPeriod());
  PeriodPacer pacer(periodStart(1, kCountsPerPeriod), {});
  bool running = false;
  while (!quit_.load(std::memory_order_seq_cst)) {
    if (clock_.takeCut()) running = false;
    if (!running) {
      if (!clock_.runWaiting()) {
        sleepIdle();
        continue;
      }
      clock_.restartStream();
      pacer.start(PeriodPacer::Clock::now());
      running = true;
    }
    std::this_thread::sleep_until(pacer.due(clock_.nextPeriodStart(), PeriodPacer::Clock::now()));
    if (quit_.load(std::memory_order_seq_cst)) break;
    // A run that has ended leaves the timer idle until the next start.
    running = clock_.runPeriod(samples).begun;
  }
}

}  // namespace vornellumbrik::platform
