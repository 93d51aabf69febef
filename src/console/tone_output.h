// Queued square-wave tones: playTone puts a tone into the ToneQueue and returns;
// the ToneSequencer, run every 2048 counts of the 1,193,182 Hz timer clock,
// plays the queue one tone after the other without gaps.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/key_events.h"
#include "platform/doorbell.h"
#include "platform/tone_generator.h"

namespace vornellumbrik {

inline constexpr std::uint16_t kCountsPerPeriod = 2048;

struct ToneRecord {
  std::uint16_t periods = 0;
  std::uint16_t divisor = 0;
};

class ToneOutput final : public BeepGate, private platform::PeriodHandler {
 public:
  ToneOutput(platform::ToneGenerator& generator, platform::PeriodicTimer& timer,
             KeyEvents& keyEvents, platform::Doorbell& doorbell);
  ~ToneOutput() override;

  // Reserves the queue block; fatal "Out of memory" when it cannot be had.
  void reserveQueue();
  // Frequency in Hz, duration in clock ticks (1/18.2 s).
  void playTone(std::int16_t frequency, float duration);
  // Silences at once, empties the queue, hands the time base back.
  void stopTones();
  // The console's beep waits here while tones sound.
  void waitForSilence() override;

  bool running() const { return running_.load(std::memory_order_acquire); }
  std::uint16_t queuedCount() const { return queued_.load(std::memory_order_acquire); }
  std::uint16_t periodsLeft() const { return periodsLeft_.load(std::memory_order_acquire); }

 private:
  void onPeriod() override;  // the ToneSequencer

  platform::ToneGenerator& generator_;
  platform::PeriodicTimer& timer_;
  KeyEvents& keyEvents_;
  platform::Doorbell& doorbell_;
  std::atomic<std::uint16_t> queued_{0};
  std::atomic<std::uint16_t> periodsLeft_{0};
  std::atomic<bool> running_{false};
  std::uint8_t passThrough_ = 0;
};

}  // namespace vornellumbrik
