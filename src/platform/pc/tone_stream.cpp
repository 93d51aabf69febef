// The stream's steps: the lead, each period at its time, the linger, idle,
// and a cut from the dialogue.
#include "platform/pc/tone_stream.h"

#include "platform/pc/period_clock.h"

namespace vornellumbrik::platform {
namespace {

// The pace is reckoned in periods of the PC's time base.
constexpr std::chrono::nanoseconds kPeriod = periodStart(1, kCountsPerPeriod);

// How long `samples` last: a device late by no more than its lead makes the
// time up again.
constexpr std::chrono::nanoseconds lasting(std::uint32_t samples) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(samples) * 1'000'000'000 /
                                  kToneSampleRate);
}

using Step = ToneStream::Step;

Step stepOf(Step::Kind kind, std::span<const std::int16_t> samples = {}) {
  Step step;
  step.kind = kind;
  step.samples = samples;
  return step;
}

}  // namespace

ToneStream::ToneStream(ToneClock& clock)
    : clock_(clock), period_(clock.longestPeriod()), pacer_(kPeriod, {}) {}

void ToneStream::reshape(Shape shape) {
  shape_ = shape;
  lead_.assign(shape.leadSamples, 0);
}

void ToneStream::reset() {
  streaming_ = false;
  leadOut_ = false;
  dueKnown_ = false;
}

bool ToneStream::takeDrop() {
  if (!clock_.takeCut() || !streaming_) return false;
  reset();
  return true;
}

void ToneStream::leadHandedOver(Clock::time_point now) {
  if (!leadOut_) return;
  leadOut_ = false;
  pacer_.start(now);
}

ToneStream::Step ToneStream::next(Clock::time_point now) {
  for (;;) {
    if (takeDrop()) return stepOf(Step::Kind::drop);
    if (!streaming_) {
      if (!clock_.runWaiting()) return stepOf(Step::Kind::idle);
      clock_.restartStream();
      streaming_ = true;
      leadOut_ = true;
      dueKnown_ = false;
      idlePeriods_ = 0;
      pacer_ = PeriodPacer(kPeriod, lasting(shape_.leadSamples));
      return stepOf(Step::Kind::begin, lead_);
    }
    // The lead is with the device: period 0 falls due now.
    leadHandedOver(now);
    if (!dueKnown_) {
      due_ = pacer_.due(clock_.nextPeriodStart(), now);
      dueKnown_ = true;
    }
    if (now < due_) {
      Step wait = stepOf(Step::Kind::wait);
      wait.until = due_;
      return wait;
    }
    dueKnown_ = false;
    const ToneClock::Period period = clock_.runPeriod(period_);
    if (period.begun) {
      idlePeriods_ = 0;
    } else if (++idlePeriods_ > shape_.lingerPeriods) {
      // Played out: the stream is idle unless a run waits already.
      streaming_ = false;
      continue;
    }
    Step play = stepOf(Step::Kind::play, {period_.data(), period.samples});
    play.begun = period.begun;
    return play;
  }
}

}  // namespace vornellumbrik::platform
