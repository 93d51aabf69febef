// The tone queue and its sequencer: playTone checks and converts its
// arguments, waits for the tone before, queues the record and starts the time
// base; the sequencer counts the periods of the sounding tone and takes the
// next record when they are done.
#include "console/tone_output.h"

#include <cassert>
#include <cmath>
#include <new>

#include "numeric/arithmetic.h"
#include "numeric/extended.h"
#include "numeric/program_stop.h"

namespace vornellumbrik {
namespace {

// The dividend of the divisor, two counts short of the timer clock. The
// quotient is cut to a whole number, so a tone sounds a little high: 2000 Hz
// gives divisor 596, 2001.98 Hz.
constexpr std::uint32_t kDividend = 1'193'180;
// Frequency 0 gives a tone above hearing: silence of the given length.
constexpr std::uint16_t kSilentDivisor = 18;
constexpr std::int16_t kLowestFrequency = 37;
constexpr std::uint32_t kLongest = 65535;

// The tone generator's divisor for a frequency; 1 to 36 Hz and negative
// frequencies are refused.
std::uint16_t divisorFor(std::int16_t frequency) {
  if (frequency == 0) return kSilentDivisor;
  if (frequency < kLowestFrequency) raiseFatal(kIllegalFunctionCall);
  return static_cast<std::uint16_t>(kDividend / static_cast<std::uint32_t>(frequency));
}

// A working value to the nearest 32-bit whole number, ties to even; a value
// outside the 32-bit range fails as every conversion to an integer does.
std::int32_t toWhole(Working value) {
  ExtendedFlags flags = 0;
  const std::int32_t whole = activeExtendedOps().toInteger32(value.value(), flags);
  if ((flags & kFlagInvalid) != 0) raiseFatal(kOverflow);
  return whole;
}

void* allocateBlock(std::size_t bytes) noexcept {
  return ::operator new(bytes, std::nothrow);
}

}  // namespace

void ToneQueue::push(ToneRecord record) {
  const std::uint8_t tail = tail_.load(std::memory_order_relaxed);
  records_[tail].store(static_cast<std::uint32_t>(record.periods) |
                           (static_cast<std::uint32_t>(record.divisor) << 16),
                       std::memory_order_relaxed);
  tail_.store(static_cast<std::uint8_t>((tail + 1U) % kCapacity), std::memory_order_release);
}

ToneRecord ToneQueue::take() {
  const std::uint8_t head = head_.load(std::memory_order_relaxed);
  const std::uint32_t packed = records_[head].load(std::memory_order_acquire);
  head_.store(static_cast<std::uint8_t>((head + 1U) % kCapacity), std::memory_order_release);
  return {static_cast<std::uint16_t>(packed & 0xFFFFU), static_cast<std::uint16_t>(packed >> 16)};
}

void ToneQueue::clear() {
  head_.store(tail_.load(std::memory_order_relaxed), std::memory_order_release);
}

static_assert(sizeof(ToneQueue) <= ToneQueue::kBlockBytes, "the queue fits its block");

void ToneOutput::BlockDeleter::operator()(ToneQueue* queue) const {
  queue->~ToneQueue();
  ::operator delete(static_cast<void*>(queue));
}

ToneOutput::ToneOutput(platform::ToneGenerator& generator, platform::PeriodicTimer& timer,
                       KeyWatcher& keyWatcher, platform::Doorbell& doorbell)
    : generator_(generator), timer_(timer), keyWatcher_(keyWatcher), doorbell_(doorbell) {}

ToneOutput::~ToneOutput() {
  // The timer must not call into a sequencer that is gone.
  if (running_.load(std::memory_order_acquire)) {
    timer_.holdOff();
    generator_.speakerOff();
    timer_.stopPeriodicTimer();
    running_.store(false, std::memory_order_release);
    timer_.release();
  }
}

void ToneOutput::reserveQueue() {
  reserveQueue(&allocateBlock);
}

void ToneOutput::reserveQueue(BlockAllocator allocate) {
  if (queue_) return;
  void* block = allocate(ToneQueue::kBlockBytes);
  if (block == nullptr) raiseFatal(kOutOfMemory);
  queue_.reset(new (block) ToneQueue());
}

void ToneOutput::releaseQueue() {
  assert(!running());
  queue_.reset();
}

void ToneOutput::playTone(std::int16_t frequency, float duration) {
  // The checks and conversions, all before anything is waited for.
  if (std::signbit(duration)) raiseFatal(kIllegalFunctionCall);  // -0 as well
  if (duration == 0.0F) {
    stopTones();
    return;
  }
  if (toWhole(Working(duration)) > static_cast<std::int32_t>(kLongest)) {
    raiseFatal(kIllegalFunctionCall);
  }
  // One tick is 22 counts of 1.5 periods: 33 periods, not the 32 of a real tick.
  std::uint32_t n = static_cast<std::uint32_t>(toWhole(Working(22.0F) * Working(duration)));
  if (n > kLongest) n = kLongest;
  if (n == 0) return;

  // Until at most one tone waits and the sounding one is in its last period.
  // Reading the counters without holding the sequencer off is safe: a stale
  // value costs one more pass.
  for (;;) {
    keyWatcher_.checkKeyEvents();
    if ((queuedCount() | periodsLeft()) < 2) break;
    doorbell_.wait();
  }

  const std::uint16_t divisor = divisorFor(frequency);
  std::uint32_t periods = n + n / 2;
  if (periods > kLongest) periods = kLongest;
  const ToneRecord record{static_cast<std::uint16_t>(periods), divisor};
  if (!queue_) reserveQueue();

  for (;;) {
    timer_.holdOff();
    const std::uint16_t queued = queued_.load(std::memory_order_relaxed);
    if (queued < ToneQueue::kCapacity) {
      queue_->push(record);
      queued_.store(static_cast<std::uint16_t>(queued + 1U), std::memory_order_release);
      if (!running_.load(std::memory_order_relaxed)) {
        timer_.startPeriodicTimer(platform::kCountsPerPeriod, *this);
        generator_.speakerOn();
        running_.store(true, std::memory_order_release);
      }
      timer_.release();
      return;
    }
    timer_.release();
    // A full queue: wait until the sequencer has taken a record.
    keyWatcher_.checkKeyEvents();
    doorbell_.wait();
  }
}

void ToneOutput::stopTones() {
  timer_.holdOff();
  queued_.store(0, std::memory_order_relaxed);
  periodsLeft_.store(0, std::memory_order_relaxed);
  if (queue_) queue_->clear();
  generator_.speakerOff();
  timer_.stopPeriodicTimer();
  running_.store(false, std::memory_order_release);
  timer_.release();
}

void ToneOutput::waitForSilence() {
  while (running()) doorbell_.wait();
}

void ToneOutput::onPeriod() {
  bool mayEndAWait = false;
  std::uint16_t left = periodsLeft_.load(std::memory_order_relaxed);
  if (left != 0) {
    --left;
    periodsLeft_.store(left, std::memory_order_release);
    mayEndAWait = (queuedCount() | left) < 2;
  }
  if (left == 0) {
    const std::uint16_t queued = queued_.load(std::memory_order_acquire);
    if (queued == 0) {
      // The queue has run dry: the time base and the speaker are given back.
      generator_.speakerOff();
      timer_.stopPeriodicTimer();
      queued_.store(0, std::memory_order_relaxed);
      periodsLeft_.store(0, std::memory_order_relaxed);
      running_.store(false, std::memory_order_release);
      mayEndAWait = true;
    } else {
      // The next tone; the speaker stays on, so the tones join without a gap.
      const ToneRecord record = queue_->take();
      const auto stillQueued = static_cast<std::uint16_t>(queued - 1U);
      periodsLeft_.store(record.periods, std::memory_order_relaxed);
      queued_.store(stillQueued, std::memory_order_release);
      generator_.setToneDivisor(record.divisor);
      mayEndAWait = (stillQueued | record.periods) < 2 || queued == ToneQueue::kCapacity;
    }
  }
  if (mayEndAWait) doorbell_.ring();

  // The platform's own clock keeps its rate: one tick every 32 periods.
  passThrough_ = static_cast<std::uint8_t>(passThrough_ - 8U);
  if (passThrough_ == 0) timer_.passClockTick();
}

}  // namespace vornellumbrik
