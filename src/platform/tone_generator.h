// The sound source and the time base of the tone output: a square-wave
// generator set by a divisor of the 1,193,182 Hz timer clock, a speaker switch,
// and a periodic timer that runs the tone sequencer every 2048 clock counts.
#pragma once

#include <cstdint>

namespace vornellumbrik::platform {

inline constexpr std::uint32_t kTimerClockHz = 1'193'182;
// One period of the tone time base, in counts of the timer clock: 582.6
// periods a second.
inline constexpr std::uint16_t kCountsPerPeriod = 2048;

class ToneGenerator {
 public:
  virtual ~ToneGenerator() = default;
  // Any thread. The generator sounds kTimerClockHz / divisor Hz.
  virtual void setToneDivisor(std::uint16_t divisor) = 0;
  virtual void speakerOn() = 0;
  virtual void speakerOff() = 0;
};

// Run on every period of the timer, on the timer's own thread.
class PeriodHandler {
 public:
  virtual ~PeriodHandler() = default;
  virtual void onPeriod() = 0;
};

class PeriodicTimer {
 public:
  virtual ~PeriodicTimer() = default;
  // From now on call handler.onPeriod() every `countsPerPeriod` counts of the
  // timer clock. May be called from the handler itself.
  virtual void startPeriodicTimer(std::uint16_t countsPerPeriod, PeriodHandler& handler) = 0;
  // No handler call starts after this returns; one in progress on another
  // thread has finished. May be called from the handler itself.
  virtual void stopPeriodicTimer() = 0;
  // While held off no handler call starts, and one in progress has finished
  // when holdOff returns; periods falling due meanwhile run after release.
  // Dialogue thread only; the handler thread never waits for the dialogue.
  virtual void holdOff() = 0;
  virtual void release() = 0;
  // The platform's own clock tick, run once every 32 periods while tones play.
  virtual void passClockTick() = 0;
};

}  // namespace vornellumbrik::platform
