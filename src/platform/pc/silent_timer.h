// The tone clock's device side when there is no sound device: a thread of its
// own that runs the periods in real time and throws their samples away, so
// that every tone keeps its length, the dialogue waits for it as it would for
// a sounding one, and nothing is heard. It sleeps while nothing plays.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/pc/tone_clock.h"

namespace vornellumbrik::platform {

class SilentTimer {
 public:
  // Runs the device side of `clock`, which must outlive it, from now on.
  explicit SilentTimer(ToneClock& clock);
  ~SilentTimer() { stop(); }
  SilentTimer(const SilentTimer&) = delete;
  SilentTimer& operator=(const SilentTimer&) = delete;

  // Any thread: a start, a stop or a release of the timer (the clock's
  // wakeDevice).
  void wake();
  // Ends and joins the thread. Safe to call twice.
  void stop();

 private:
  void run();
  void sleepIdle();

  ToneClock& clock_;
  std::atomic<bool> quit_{false};
  std::atomic<std::uint32_t> wakes_{0};
  std::thread thread_;
};

}  // namespace vornellumbrik::platform
