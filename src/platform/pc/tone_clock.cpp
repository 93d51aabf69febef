// The tone clock: the generator's and the timer's state, the handshake with
// the dialogue, and one period at a time for the device.
#include "platform/pc/tone_clock.h"

#include <cassert>

namespace vornellumbrik::platform {
namespace {

constexpr std::uint32_t kLongestCounts = 65535;

std::int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ToneClock::ToneClock(std::uint32_t sampleRate)
    : sampleRate_(sampleRate),
      longestPeriod_(static_cast<std::uint32_t>(
          (static_cast<std::uint64_t>(sampleRate) * kLongestCounts + kTimerClockHz - 1) /
          kTimerClockHz)),
      countsPerPeriod_(kCountsPerPeriod),
      clockCounts_(kCountsPerPeriod),
      clock_(sampleRate, kCountsPerPeriod),
      wave_(sampleRate) {}

void ToneClock::setToneDivisor(std::uint16_t divisor) {
  divisor_.store(divisor, std::memory_order_relaxed);
}
void ToneClock::speakerOn() {
  speaker_.store(true, std::memory_order_relaxed);
}
void ToneClock::speakerOff() {
  speaker_.store(false, std::memory_order_relaxed);
}

void ToneClock::startPeriodicTimer(std::uint16_t countsPerPeriod, PeriodHandler& handler) {
  countsPerPeriod_.store(countsPerPeriod == 0 ? kCountsPerPeriod : countsPerPeriod,
                         std::memory_order_relaxed);
  startedAt_.store(steadyNow(), std::memory_order_relaxed);
  measureStart_.store(true, std::memory_order_relaxed);
  begun_.store(false, std::memory_order_seq_cst);
  handler_.store(&handler, std::memory_order_seq_cst);
  wakeDevice();
}

void ToneClock::stopPeriodicTimer() {
  // From the handler the run has simply ended. From the dialogue the tone is
  // cut: what the device still holds of it is dropped, and a run started
  // after this begins behind the cut.
  const bool fromHandler =
      inHandler_.load(std::memory_order_seq_cst) &&
      handlerThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  if (!fromHandler) cut_.store(true, std::memory_order_seq_cst);
  handler_.store(nullptr, std::memory_order_seq_cst);
  if (fromHandler) return;
  waitForHandlerCall();
  wakeDevice();
}

void ToneClock::holdOff() {
  held_.store(true, std::memory_order_seq_cst);
  waitForHandlerCall();
}

void ToneClock::release() {
  held_.store(false, std::memory_order_seq_cst);
  wakeDevice();
}

// A handler call takes a few hundred nanoseconds; yielding covers the case of
// the device's thread being descheduled in the middle of one.
void ToneClock::waitForHandlerCall() const {
  while (inHandler_.load(std::memory_order_seq_cst)) std::this_thread::yield();
}

bool ToneClock::runWaiting() const {
  return handler_.load(std::memory_order_seq_cst) != nullptr &&
         !held_.load(std::memory_order_seq_cst);
}

bool ToneClock::takeCut() {
  return cut_.exchange(false, std::memory_order_seq_cst);
}

void ToneClock::restartStream() {
  const std::uint16_t counts = countsPerPeriod_.load(std::memory_order_relaxed);
  if (counts != clockCounts_) {
    clockCounts_ = counts;
    clock_ = PeriodClock(sampleRate_, clockCounts_);
  }
  clock_.restart();
}

std::chrono::nanoseconds ToneClock::nextPeriodStart() const {
  return periodStart(clock_.periodsBegun(), clockCounts_);
}

ToneClock::Period ToneClock::runPeriod(std::span<std::int16_t> out) {
  return *run(out, true, true);
}

std::optional<ToneClock::Period> ToneClock::runPeriodUnlessHeld(std::span<std::int16_t> out,
                                                                bool mayBegin) {
  return run(out, false, mayBegin);
}

std::optional<ToneClock::Period> ToneClock::run(std::span<std::int16_t> out, bool deferWhenHeld,
                                                bool mayBegin) {
  const std::optional<bool> called = runHandler(deferWhenHeld, mayBegin);
  if (!called) return std::nullopt;
  const bool begun = *called;
  const std::uint32_t count = clock_.nextPeriodSamples();
  assert(count <= out.size());
  bool sounded = false;
  if (begun) {
    wave_.setDivisor(divisor_.load(std::memory_order_relaxed));
    sounded = wave_.render(out.data(), count, speaker_.load(std::memory_order_relaxed));
  } else {
    wave_.render(out.data(), count, false);
  }
  return Period{.samples = count,
                .begun = begun,
                .runs = begun_.load(std::memory_order_seq_cst),
                .silent = !sounded};
}

std::optional<std::chrono::steady_clock::time_point> ToneClock::takeRunStart() {
  if (!measureStart_.exchange(false, std::memory_order_relaxed)) return std::nullopt;
  return std::chrono::steady_clock::time_point(
      std::chrono::nanoseconds(startedAt_.load(std::memory_order_relaxed)));
}

// Runs the handler for one period boundary, with the handshake. Returns
// whether the generator's state belongs to a run of the timer; nothing when
// the dialogue holds the handler off and the call is not to be deferred, or
// when the call would begin a run that may not begin.
std::optional<bool> ToneClock::runHandler(bool deferWhenHeld, bool mayBegin) {
  handlerThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  inHandler_.store(true, std::memory_order_seq_cst);
  if (held_.load(std::memory_order_seq_cst)) {
    inHandler_.store(false, std::memory_order_seq_cst);
    if (!deferWhenHeld) return std::nullopt;
    // A run under way makes the period up at the next one; a run not begun
    // begins then.
    const bool begun = begun_.load(std::memory_order_seq_cst);
    if (begun) ++deferred_;
    return begun;
  }
  PeriodHandler* handler = handler_.load(std::memory_order_seq_cst);
  // A cut not yet carried out: a new run's first period must not go into the
  // stream that is about to be dropped.
  if (handler == nullptr || cut_.load(std::memory_order_seq_cst)) {
    begun_.store(false, std::memory_order_seq_cst);
    inHandler_.store(false, std::memory_order_seq_cst);
    deferred_ = 0;
    return false;
  }
  if (!mayBegin && !begun_.load(std::memory_order_seq_cst)) {
    inHandler_.store(false, std::memory_order_seq_cst);
    return std::nullopt;
  }
  for (std::uint32_t calls = deferred_ + 1; calls > 0 && handler != nullptr; --calls) {
    handler->onPeriod();
    handler = handler_.load(std::memory_order_seq_cst);
  }
  deferred_ = 0;
  begun_.store(handler != nullptr, std::memory_order_seq_cst);
  inHandler_.store(false, std::memory_order_seq_cst);
  return true;
}

}  // namespace vornellumbrik::platform
