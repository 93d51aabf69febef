// The tone clock driven period by period, as a sound device drives it: the
// handler's call comes before its period's samples, a hold-off defers calls
// and makes them up, a cut from the dialogue is passed on once and keeps a
// new run out of the stream about to be dropped, and a run the handler ends
// itself plays its last period out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pc/tone_clock.h"

namespace vornellumbrik::platform {
namespace {

constexpr std::uint32_t kRate = 48000;

// The device's side is the test itself.
class TestClock final : public ToneClock {
 public:
  TestClock() : ToneClock(kRate) {}
  int wakes = 0;

 private:
  void wakeDevice() override { ++wakes; }
};

// Sounds 1000 Hz from its first call on; stops the timer itself at call
// `stopAt` (0: never).
class Sequencer final : public PeriodHandler {
 public:
  Sequencer(ToneClock& clock, int stopAt = 0) : clock_(clock), stopAt_(stopAt) {}
  void onPeriod() override {
    ++calls;
    clock_.setToneDivisor(1193);
    clock_.speakerOn();
    if (calls == stopAt_) {
      clock_.speakerOff();
      clock_.stopPeriodicTimer();
    }
  }
  int calls = 0;

 private:
  ToneClock& clock_;
  int stopAt_;
};

struct Rendered {
  ToneClock::Period period;
  bool sounding;  // any sample not silence
};

Rendered runPeriod(ToneClock& clock) {
  std::vector<std::int16_t> samples(clock.longestPeriod(), 1);
  const ToneClock::Period period = clock.runPeriod(samples);
  const bool sounding =
      std::any_of(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(period.samples),
                  [](std::int16_t s) { return s != 0; });
  return {period, sounding};
}

TEST(ToneClock, EachPeriodSoundsAsItsHandlerCallLeftTheGenerator) {
  TestClock clock;
  EXPECT_FALSE(clock.runWaiting());
  Sequencer sequencer(clock);
  clock.speakerOn();  // left on by a run before: not heard before the first call
  clock.startPeriodicTimer(2048, sequencer);
  EXPECT_TRUE(clock.runWaiting());
  EXPECT_EQ(clock.wakes, 1);
  clock.restartStream();
  EXPECT_EQ(clock.nextPeriodStart().count(), 0);
  const Rendered first = runPeriod(clock);
  EXPECT_EQ(sequencer.calls, 1);
  EXPECT_TRUE(first.period.begun);
  EXPECT_TRUE(first.sounding) << "the first call's tone is in the first period";
  EXPECT_EQ(first.period.samples, 83U);
  EXPECT_EQ(clock.nextPeriodStart(), periodStart(1, 2048));
  EXPECT_TRUE(clock.takeRunStart().has_value());
  EXPECT_FALSE(clock.takeRunStart().has_value()) << "once per start";
}

TEST(ToneClock, ARunTheHandlerEndsPlaysItsLastPeriodAndIsNoCut) {
  TestClock clock;
  Sequencer sequencer(clock, 3);
  clock.startPeriodicTimer(2048, sequencer);
  clock.restartStream();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(runPeriod(clock).period.begun) << i;
  const int wakesAtTheEnd = clock.wakes;
  const Rendered after = runPeriod(clock);
  EXPECT_EQ(sequencer.calls, 3);
  EXPECT_FALSE(after.period.begun);
  EXPECT_FALSE(after.sounding);
  EXPECT_FALSE(clock.runWaiting());
  EXPECT_FALSE(clock.takeCut()) << "the stream plays out";
  EXPECT_EQ(clock.wakes, wakesAtTheEnd);
}

TEST(ToneClock, PeriodsHeldOffAreMadeUpAfterTheRelease) {
  TestClock clock;
  Sequencer sequencer(clock);
  clock.startPeriodicTimer(2048, sequencer);
  clock.restartStream();
  runPeriod(clock);
  clock.holdOff();
  EXPECT_FALSE(clock.runWaiting());
  const Rendered held1 = runPeriod(clock);
  const Rendered held2 = runPeriod(clock);
  EXPECT_EQ(sequencer.calls, 1) << "no call while held off";
  EXPECT_TRUE(held1.period.begun && held2.period.begun);
  EXPECT_TRUE(held2.sounding) << "the tone under way goes on";
  const int wakesBefore = clock.wakes;
  clock.release();
  EXPECT_EQ(clock.wakes, wakesBefore + 1);
  runPeriod(clock);
  EXPECT_EQ(sequencer.calls, 4) << "both periods made up, then this one";
}

// A device whose lead lasts does not defer: a hold-off that has begun by the
// call (after the device last looked at heldOff()) leaves the period to the
// release, so that the period sounds as its own call leaves the generator.
TEST(ToneClock, APeriodHeldOffAtItsCallWaitsForTheReleaseWhenItMay) {
  for (const bool begun : {true, false}) {
    SCOPED_TRACE(begun ? "a run under way" : "a run before its first call");
    TestClock clock;
    Sequencer sequencer(clock);
    clock.startPeriodicTimer(2048, sequencer);
    clock.restartStream();
    if (begun) runPeriod(clock);
    const int callsBefore = sequencer.calls;
    const std::uint64_t at = begun ? 1 : 0;
    clock.holdOff();
    std::vector<std::int16_t> samples(clock.longestPeriod(), 1);
    EXPECT_FALSE(clock.runPeriodUnlessHeld(samples).has_value());
    EXPECT_EQ(sequencer.calls, callsBefore) << "no call while held off";
    EXPECT_EQ(clock.nextPeriodStart(), periodStart(at, 2048)) << "the period is not run";
    clock.release();
    const std::optional<ToneClock::Period> period = clock.runPeriodUnlessHeld(samples);
    ASSERT_TRUE(period.has_value());
    EXPECT_TRUE(period->begun);
    EXPECT_EQ(sequencer.calls, callsBefore + 1) << "its own call, nothing to make up";
    EXPECT_EQ(clock.nextPeriodStart(), periodStart(at + 1, 2048));
    runPeriod(clock);
    EXPECT_EQ(sequencer.calls, callsBefore + 2);
  }
}

// A device that holds silence after a run takes a run begun since its last
// look in that silence's place: the run's first call waits for the look.
TEST(ToneClock, ARunsFirstCallWaitsWhenItMayNotBeginAndARunUnderWayGoesOn) {
  TestClock clock;
  Sequencer sequencer(clock);
  clock.startPeriodicTimer(2048, sequencer);
  clock.restartStream();
  std::vector<std::int16_t> samples(clock.longestPeriod(), 1);
  EXPECT_FALSE(clock.runPeriodUnlessHeld(samples, false).has_value());
  EXPECT_EQ(sequencer.calls, 0);
  EXPECT_EQ(clock.nextPeriodStart(), periodStart(0, 2048)) << "the period is not run";
  EXPECT_TRUE(clock.runWaiting());
  ASSERT_TRUE(clock.runPeriodUnlessHeld(samples, true).has_value());
  const std::optional<ToneClock::Period> next = clock.runPeriodUnlessHeld(samples, false);
  ASSERT_TRUE(next.has_value()) << "begun already";
  EXPECT_TRUE(next->begun);
  EXPECT_EQ(sequencer.calls, 2);
}

TEST(ToneClock, ARunHeldOffBeforeItsFirstCallBeginsAfterTheRelease) {
  TestClock clock;
  Sequencer sequencer(clock);
  clock.holdOff();
  clock.startPeriodicTimer(2048, sequencer);
  clock.restartStream();
  EXPECT_FALSE(runPeriod(clock).period.begun);
  clock.release();
  runPeriod(clock);
  EXPECT_EQ(sequencer.calls, 1) << "nothing to make up";
}

TEST(ToneClock, ACutFromTheDialogueIsPassedOnOnceAndKeepsTheNextRunOutOfTheOldStream) {
  TestClock clock;
  Sequencer first(clock);
  clock.startPeriodicTimer(2048, first);
  clock.restartStream();
  runPeriod(clock);
  clock.stopPeriodicTimer();
  Sequencer second(clock);
  clock.startPeriodicTimer(2048, second);
  EXPECT_FALSE(runPeriod(clock).period.begun) << "not into the stream about to be dropped";
  EXPECT_EQ(second.calls, 0);
  EXPECT_TRUE(clock.takeCut());
  EXPECT_FALSE(clock.takeCut());
  clock.restartStream();
  EXPECT_TRUE(runPeriod(clock).period.begun);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
}

TEST(ToneClock, TheTimersCountsTakeEffectAtTheNextStreamAndTheLongestPeriodFits) {
  TestClock clock;
  Sequencer sequencer(clock);
  clock.startPeriodicTimer(65535, sequencer);
  EXPECT_EQ(runPeriod(clock).period.samples, 83U) << "the stream under way keeps its periods";
  clock.restartStream();
  const Rendered longest = runPeriod(clock);
  EXPECT_EQ(longest.period.samples, 2637U);  // ceil(65535 * 48000 / 1193182)
  EXPECT_LE(longest.period.samples, clock.longestPeriod());
  EXPECT_EQ(clock.nextPeriodStart(), periodStart(1, 65535));
}

}  // namespace
}  // namespace vornellumbrik::platform
