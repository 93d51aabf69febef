// The tone platform in memory: a generator that records what it is told, and a
// periodic timer that a test (or a wait of the dialogue) steps period by period.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/memory/memory_doorbell.h"
#include "platform/tone_generator.h"

namespace vornellumbrik::platform {

class RecordingToneGenerator final : public ToneGenerator {
 public:
  void setToneDivisor(std::uint16_t divisor) override { divisor_ = divisor; }
  void speakerOn() override { on_ = true; }
  void speakerOff() override { on_ = false; }

  std::uint16_t divisor() const { return divisor_; }
  bool speakerIsOn() const { return on_; }

 private:
  std::uint16_t divisor_ = 0;
  bool on_ = false;
};

class ManualTimer final : public PeriodicTimer {
 public:
  // With a doorbell, a dialogue wait that nothing else ends runs one period.
  ManualTimer(RecordingToneGenerator& generator, MemoryDoorbell* doorbell = nullptr);

  void startPeriodicTimer(std::uint16_t countsPerPeriod, PeriodHandler& handler) override;
  void stopPeriodicTimer() override { handler_ = nullptr; }
  void holdOff() override {}
  void release() override {}
  void passClockTick() override { ++clockTicks_; }

  bool started() const { return handler_ != nullptr; }
  // The period the timer was last started with, in timer counts.
  std::uint16_t countsPerPeriod() const { return countsPerPeriod_; }
  // Runs one period; false when the timer is not started.
  bool step();

  // What sounded in each period run so far: the divisor, or 0 for silence.
  const std::vector<std::uint16_t>& periods() const { return periods_; }
  int clockTicks() const { return clockTicks_; }

 private:
  RecordingToneGenerator& generator_;
  PeriodHandler* handler_ = nullptr;
  std::uint16_t countsPerPeriod_ = 0;
  std::vector<std::uint16_t> periods_;
  int clockTicks_ = 0;
};

}  // namespace vornellumbrik::platform
