// The stream's steps: the lead, each period at its time, the linger, idle,
// and a cut from the dialogue.
#include "platform/pc/tone_stream.h"

#include <algorithm>
#include <optional>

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
    : clock_(clock),
      period_(clock.longestPeriod()),
      silence_(clock.longestPeriod(), 0),
      pacer_(kPeriod, {}) {}

void ToneStream::reshape(Shape shape) {
  shape_ = shape;
  lead_.assign(shape.leadSamples, 0);
}

void ToneStream::reset() {
  streaming_ = false;
  leadOut_ = false;
  dueKnown_ = false;
  held_.clear();
  playedOut_ = false;
  periodWaits_ = false;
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

std::chrono::nanoseconds ToneStream::room() const {
  return std::max(lasting(shape_.holdSamples) - pacer_.behind(), std::chrono::nanoseconds::zero());
}

ToneStream::Step ToneStream::play(std::span<const std::int16_t> samples, bool begun) {
  Step step = stepOf(Step::Kind::play, samples);
  step.begun = begun;
  return step;
}

ToneStream::Step ToneStream::handOverHeld() {
  const std::uint32_t samples = held_.front().samples;
  held_.pop_front();
  return play({silence_.data(), samples}, false);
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
    if (!held_.empty() && !periodWaits_ && clock_.runWaiting()) {
      // A run has begun while the silence after the last one is held: it
      // takes that silence's place. Its first period is due at once, late
      // by the silence it replaces, which the pace takes from the lead.
      clock_.takeBackPeriods(static_cast<std::uint32_t>(held_.size()));
      held_.clear();
      playedOut_ = false;
      dueKnown_ = false;
      idlePeriods_ = 0;
    }
    if (!held_.empty() && (periodWaits_ || playedOut_ || now >= held_.front().by)) {
      return handOverHeld();
    }
    if (periodWaits_) {
      periodWaits_ = false;
      return play({period_.data(), periodSamples_}, periodBegun_);
    }
    if (playedOut_) {
      // Played out: the stream is idle unless a run waits already.
      playedOut_ = false;
      streaming_ = false;
      continue;
    }
    if (!dueKnown_) {
      due_ = pacer_.due(clock_.nextPeriodStart(), now);
      dueKnown_ = true;
    }
    if (now < due_) {
      Step wait = stepOf(Step::Kind::wait);
      wait.until = held_.empty() ? due_ : std::min(due_, held_.front().by);
      return wait;
    }
    // While the dialogue holds the handler off (for a few microseconds,
    // unless its thread lost the processor meanwhile) the period waits for
    // the release, which wakes the device's side, so that the handler's call
    // comes before its samples, as on the PC, where the timer's interrupt
    // waits for the processor's. Only as long as the lead lasts: then the
    // period is rendered as the generator stands, and its call made up at
    // the next one.
    const Clock::time_point latest = due_ + std::max(room(), kPeriod / 2);
    if (now < latest && clock_.heldOff()) {
      Step wait = stepOf(Step::Kind::wait);
      wait.until = held_.empty() ? latest : std::min(latest, held_.front().by);
      return wait;
    }
    // A hold-off that begins after the look above holds the period too, and
    // a run that begins after the look at the silence held is taken there.
    const std::optional<ToneClock::Period> ran =
        now < latest ? clock_.runPeriodUnlessHeld(period_, held_.empty())
                     : clock_.runPeriod(period_);
    if (!ran) continue;
    dueKnown_ = false;
    const ToneClock::Period period = *ran;
    if (period.begun) {
      idlePeriods_ = 0;
    } else if (++idlePeriods_ > shape_.lingerPeriods) {
      // The linger is over: this period is not played.
      clock_.takeBackPeriods(1);
      playedOut_ = true;
      continue;
    }
    if (!period.runs && period.silent && shape_.holdSamples > 0) {
      // Silence after a run: held back while the lead lasts.
      held_.push_back({period.samples, due_ + room()});
      continue;
    }
    if (!held_.empty()) {
      // A run that began after the look above, in a period rendered when
      // the lead ran out: it follows the silence held.
      periodWaits_ = true;
      periodSamples_ = period.samples;
      periodBegun_ = period.begun;
      continue;
    }
    return play({period_.data(), period.samples}, period.begun);
  }
}

}  // namespace vornellumbrik::platform
