// Where the periods of the PC's tone time base fall in a stream of samples,
// and in time. Integer work only, exact over any length of run.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/tone_generator.h"

namespace vornellumbrik::platform {

// Period k of the time base begins at the first sample at or after
// k * countsPerPeriod / kTimerClockHz seconds: at 48 kHz 82.386 samples a
// period, so periods are 82 or 83 samples long and never drift.
class PeriodClock {
 public:
  PeriodClock(std::uint32_t sampleRate, std::uint32_t countsPerPeriod)
      : unitsPerPeriod_(static_cast<std::uint64_t>(sampleRate) * countsPerPeriod) {}

  // The samples of the period now beginning; moves on to the next one.
  std::uint32_t nextPeriodSamples() {
    const std::uint64_t begin = startOf(period_);
    ++period_;
    return static_cast<std::uint32_t>(startOf(period_) - begin);
  }
  std::uint64_t periodsBegun() const { return period_; }
  void restart() { period_ = 0; }
  // The last `periods` periods begun are taken back: the next one begins
  // where the first of them began. Requires that many begun.
  void takeBack(std::uint64_t periods) { period_ -= periods; }

 private:
  // The first sample of period k: ceil(k * rate * counts / clock).
  std::uint64_t startOf(std::uint64_t k) const {
    return (k * unitsPerPeriod_ + kTimerClockHz - 1) / kTimerClockHz;
  }

  std::uint64_t unitsPerPeriod_;
  std::uint64_t period_ = 0;
};

// The start of period k of a run, after the start of its first period.
constexpr std::chrono::nanoseconds periodStart(std::uint64_t k, std::uint32_t countsPerPeriod) {
  const std::uint64_t counts = k * countsPerPeriod;
  const std::uint64_t seconds = counts / kTimerClockHz;
  const std::uint64_t rest = counts % kTimerClockHz;
  return std::chrono::nanoseconds(
      static_cast<std::int64_t>(seconds * 1'000'000'000U + rest * 1'000'000'000U / kTimerClockHz));
}

}  // namespace vornellumbrik::platform
