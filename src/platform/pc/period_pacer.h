// The wall-clock pace of the tone time base for a device side that could run
// its periods faster than they sound: a sound device that asks for a buffer
// of samples at once, a timer with no sound at all. The period handler of a
// period is run no sooner than the period falls due, so that the dialogue
// has the real length of a period to queue its next tone, as on the PC.
#pragma once

#include <algorithm>
#include <chrono>

namespace vornellumbrik::platform {

class PeriodPacer {
 public:
  using Clock = std::chrono::steady_clock;
  // The share of a period gained back every period (see due()).
  static constexpr int kGainBackShare = 8;

  // `period`: one period of the time base. `leeway`: how far the schedule
  // may fall behind and be made up again (the lead a sound device holds
  // beyond what is playing; zero for a timer with nothing to make up).
  PeriodPacer(std::chrono::nanoseconds period, std::chrono::nanoseconds leeway)
      : period_(period), leeway_(leeway) {}

  // A run's period 0 falls due at `now`.
  void start(Clock::time_point now) {
    first_ = now;
    behind_ = {};
  }

  // The lead is whole again (a sound device's stream written a new lead
  // after a recovery): there is no lost time to gain back.
  void leadRestored() { behind_ = {}; }

  // How far the schedule is behind its first one, not yet gained back: what
  // a sound device's lead has lost.
  std::chrono::nanoseconds behind() const { return behind_; }

  // When the period that begins `sinceStart` after period 0 falls due, asked
  // at `now`. A side that comes late does not run the missed periods in a
  // burst, which would leave the dialogue no time to queue its next tone: the
  // schedule moves later instead, and then gains the time back, an eighth of
  // a period every period, as far as the leeway allows. An eighth leaves the
  // dialogue most of a period for each tone meanwhile, and gains back in a
  // sweep of the error tone (481 periods) ten times what a device's lead of
  // 40 ms can lose, so that the lead is whole again for the next late turn.
  Clock::time_point due(std::chrono::nanoseconds sinceStart, Clock::time_point now) {
    Clock::time_point at = first_ + sinceStart;
    if (now > at + period_ / 2) {
      const std::chrono::nanoseconds late = now - at;
      first_ += late;
      at = now;
      behind_ = std::min(behind_ + late, leeway_);
    } else if (behind_ > std::chrono::nanoseconds::zero()) {
      const std::chrono::nanoseconds back = std::min(behind_, period_ / kGainBackShare);
      first_ -= back;
      at -= back;
      behind_ -= back;
    }
    return at;
  }

 private:
  std::chrono::nanoseconds period_;
  std::chrono::nanoseconds leeway_;
  Clock::time_point first_{};
  std::chrono::nanoseconds behind_{};
};

}  // namespace vornellumbrik::platform
