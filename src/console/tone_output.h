// Queued square-wave tones: playTone puts a tone into the ToneQueue and returns;
// the ToneSequencer, run every 2048 counts of the 1,193,182 Hz timer clock,
// plays the queue one tone after the other without gaps.
//
// The sequencer runs on the timer's thread and shares only the queue and three
// counters with the dialogue, all atomics. The dialogue writes a record and the
// queued count, and starts or stops the sequencer, with the timer held off, so
// the sequencer never sees half a record; the sequencer never waits for the
// dialogue.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/key_watcher.h"
#include "platform/doorbell.h"
#include "platform/tone_generator.h"

namespace vornellumbrik {

struct ToneRecord {
  std::uint16_t periods = 0;
  std::uint16_t divisor = 0;
};

// First in, first out, at most kCapacity records. One producer (the dialogue,
// with the sequencer held off) and one consumer (the sequencer); how many
// records are waiting is the sequencer's queued count, kept beside it.
class ToneQueue {
 public:
  static constexpr std::size_t kCapacity = 38;
  static constexpr std::size_t kBlockBytes = 256;

  // Requires fewer than kCapacity records waiting.
  void push(ToneRecord record);
  // Requires a record waiting.
  ToneRecord take();
  void clear();

 private:
  // A record is written and read whole: periods in the low half, divisor in
  // the high half.
  std::array<std::atomic<std::uint32_t>, kCapacity> records_{};
  std::atomic<std::uint8_t> head_{0};  // the next record to take
  std::atomic<std::uint8_t> tail_{0};  // where the next record goes
};

class ToneOutput final : public BeepGate, private platform::PeriodHandler {
 public:
  // Gets the queue's block as ::operator new(size, std::nothrow) does: null
  // when it cannot be had.
  using BlockAllocator = void* (*)(std::size_t bytes) noexcept;

  ToneOutput(platform::ToneGenerator& generator, platform::PeriodicTimer& timer,
             KeyWatcher& keyWatcher, platform::Doorbell& doorbell);
  ~ToneOutput() override;
  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  // Reserves the queue block; fatal "Out of memory" when it cannot be had.
  void reserveQueue();
  void reserveQueue(BlockAllocator allocate);
  // Hands the block back (at the end of the program); the tones must be
  // stopped. The destructor does it too.
  void releaseQueue();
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
  struct BlockDeleter {
    void operator()(ToneQueue* queue) const;
  };

  void onPeriod() override;  // the ToneSequencer

  platform::ToneGenerator& generator_;
  platform::PeriodicTimer& timer_;
  KeyWatcher& keyWatcher_;
  platform::Doorbell& doorbell_;
  std::unique_ptr<ToneQueue, BlockDeleter> queue_;
  std::atomic<std::uint16_t> queued_{0};
  std::atomic<std::uint16_t> periodsLeft_{0};
  std::atomic<bool> running_{false};
  std::uint8_t passThrough_ = 0;  // sequencer thread only
};

}  // namespace vornellumbrik
