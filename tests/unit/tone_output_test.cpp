// The tone queue and its sequencer on the manual timer, stepped period by
// period: the lengths and divisors of tones, the waits of playTone, the checks
// of its arguments and their order, the clock tick every 32 periods, and the
// beep that waits for silence.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "console/runtime.h"
#include "platform/memory/memory_machine.h"
#include "unit/tone_test_support.h"

namespace vornellumbrik {
namespace {

// The error number of the fatal stop that `action` ends in; 0 when it returns.
int fatalErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.reason.kind, StopKind::fatalError);
    return stop.reason.error;
  }
  return 0;
}

class ToneOutputTest : public ::testing::Test {
 protected:
  ToneOutputTest() { tones.reserveQueue(); }

  // Lets every queued tone play to its end.
  void playOut() {
    tones.waitForSilence();
    EXPECT_FALSE(machine.timer.started());
    EXPECT_FALSE(machine.toneGenerator.speakerIsOn());
  }
  std::vector<ToneRun> runs() const { return toneRunsOf(machine.timer.periods()); }
  std::size_t periodsRun() const { return machine.timer.periods().size(); }

  platform::MemoryMachine machine;
  Runtime runtime{machine.platform()};
  ToneOutput& tones = runtime.tones;
};

struct OneTone {
  const char* name;
  std::int16_t frequency;
  float duration;
  std::uint16_t divisor;
  std::size_t periods;
};

class OneToneTest : public ToneOutputTest, public ::testing::WithParamInterface<OneTone> {};

// One tone, then the period in which the sequencer finds the queue empty and
// gives the speaker back.
TEST_P(OneToneTest, SoundsItsPeriodsWithItsDivisor) {
  const OneTone& c = GetParam();
  tones.playTone(c.frequency, c.duration);
  EXPECT_TRUE(tones.running());
  EXPECT_TRUE(machine.timer.started());
  EXPECT_EQ(machine.timer.countsPerPeriod(), 2048);
  EXPECT_EQ(periodsRun(), 0U) << "playTone returns without waiting for its tone";
  playOut();
  EXPECT_EQ(runs(), (std::vector<ToneRun>{{c.divisor, c.periods}, {0, 1}}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ToneDurations, OneToneTest,
    ::testing::Values(
        // 22 * d rounded to the nearest whole n, then n + n/2 periods.
        OneTone{"Shortest2000Hz", 2000, 0.05F, 596, 1},  // 1.1 -> 1
        OneTone{"Last400Hz", 400, 0.25F, 2982, 9},       // 5.5 -> 6 (ties to even)
        // The stored 100/880 is a little above 1/8.8: 2.50000007 -> 3, not 2.
        OneTone{"Stored880HzRoundsUp", 880, 100.0F / 880.0F, 1355, 4},
        OneTone{"OneTickIs33Periods", 1000, 1.0F, 1193, 33},
        OneTone{"Lowest37Hz", 37, 1.0F, 32248, 33},
        OneTone{"Highest32767Hz", 32767, 1.0F, 36, 33},
        OneTone{"FrequencyZeroIsAToneAboveHearing", 0, 1.0F, 18, 33},
        OneTone{"JustBelowThePeriodCap", 1000, 1985.88F, 1193, 65533},  // n = 43689
        OneTone{"FromNOf43690TheCapOf65535Periods", 1000, 1985.89F, 1193, 65535},
        OneTone{"LongestDurationCapsN", 1000, 65535.0F, 1193, 65535},
        OneTone{"JustBelowTheDurationLimit", 1000, 65535.49F, 1193, 65535}),
    [](const auto& testCase) { return testCase.param.name; });
// clang-format on

// A duration too short to give one count, or zero, never waits: even a
// frequency that a sounding tone would refuse is not looked at.
TEST_F(ToneOutputTest, ShortDurationsAreIgnoredWithoutLookingAtTheFrequency) {
  for (const float duration : {0.02F, 1.0F / 44.0F - 0.0001F}) {
    SCOPED_TRACE(duration);
    EXPECT_EQ(fatalErrorOf([&] { tones.playTone(5, duration); }), 0);
    EXPECT_FALSE(tones.running());
    EXPECT_EQ(periodsRun(), 0U);
  }
}

TEST_F(ToneOutputTest, ZeroDurationStopsTheSoundingToneAndEmptiesTheQueue) {
  tones.playTone(1000, 1.0F);
  tones.playTone(500, 1.0F);
  machine.timer.step();
  machine.timer.step();
  ASSERT_EQ(tones.queuedCount(), 1U);

  EXPECT_EQ(fatalErrorOf([&] { tones.playTone(5, 0.0F); }), 0);
  EXPECT_FALSE(tones.running());
  EXPECT_FALSE(machine.timer.started());
  EXPECT_FALSE(machine.toneGenerator.speakerIsOn());
  EXPECT_EQ(tones.queuedCount(), 0U);
  EXPECT_EQ(tones.periodsLeft(), 0U);

  // The queue really is empty: the next tone is the only one that sounds.
  tones.playTone(2000, 1.0F);
  playOut();
  EXPECT_EQ(runs(), (std::vector<ToneRun>{{1193, 2}, {596, 33}, {0, 1}}));
}

TEST_F(ToneOutputTest, ThirdCallWaitsUntilTheFirstToneIsInItsLastPeriod) {
  tones.playTone(1000, 1.0F);
  tones.playTone(2000, 1.0F);
  EXPECT_EQ(periodsRun(), 0U) << "the first two calls return at once";
  EXPECT_EQ(tones.queuedCount(), 2U);

  tones.playTone(500, 1.0F);
  EXPECT_EQ(periodsRun(), 33U);
  EXPECT_EQ(tones.periodsLeft(), 1U);
  EXPECT_EQ(tones.queuedCount(), 2U) << "the second waiting, the third queued";

  playOut();
  EXPECT_EQ(runs(), (std::vector<ToneRun>{{1193, 33}, {596, 33}, {2386, 33}, {0, 1}}))
      << "the tones join without a gap";
}

TEST_F(ToneOutputTest, WaitRunsTheKeyCheckOnEveryPass) {
  tones.playTone(1000, 1.0F);
  tones.playTone(1000, 1.0F);
  runtime.keyWatcher.requestStop(StopReason{StopKind::terminated, 0, 15});
  try {
    tones.playTone(1000, 1.0F);
    FAIL() << "the stop request was not taken in the wait";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.reason.kind, StopKind::terminated);
  }
  EXPECT_EQ(tones.queuedCount(), 2U) << "nothing queued";
}

struct BadArgument {
  const char* name;
  std::int16_t frequency;
  float duration;
  int error;
  // Periods run before the refusal: 0 for the duration checks, which come
  // first; 33 for the frequency, which is only looked at after the wait.
  std::size_t periodsBefore;
};

class BadArgumentTest : public ToneOutputTest, public ::testing::WithParamInterface<BadArgument> {};

TEST_P(BadArgumentTest, IsFatalAtItsPlaceInTheChecks) {
  const BadArgument& c = GetParam();
  tones.playTone(1000, 1.0F);
  tones.playTone(1000, 1.0F);
  EXPECT_EQ(fatalErrorOf([&] { tones.playTone(c.frequency, c.duration); }), c.error);
  EXPECT_EQ(periodsRun(), c.periodsBefore);
  EXPECT_EQ(tones.queuedCount(), c.periodsBefore == 0 ? 2U : 1U) << "nothing queued";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ToneArguments, BadArgumentTest,
    ::testing::Values(
        BadArgument{"NegativeDuration", 1000, -0.5F, 5, 0},
        BadArgument{"NegativeZeroDuration", 1000, -0.0F, 5, 0},
        BadArgument{"NegativeDurationBeforeBadFrequency", 5, -1.0F, 5, 0},
        BadArgument{"DurationRoundingAbove65535", 1000, 65535.5F, 5, 0},
        BadArgument{"DurationBeyondA32BitWholeNumber", 1000, 3.0e9F, 6, 0},
        BadArgument{"InfiniteDuration", 1000, std::numeric_limits<float>::infinity(), 6, 0},
        BadArgument{"Frequency36", 36, 1.0F, 5, 33},
        BadArgument{"Frequency1", 1, 1.0F, 5, 33},
        BadArgument{"NegativeFrequency", -1, 1.0F, 5, 33},
        BadArgument{"MostNegativeFrequency", -32768, 1.0F, 5, 33}),
    [](const auto& testCase) { return testCase.param.name; });
// clang-format on

TEST_F(ToneOutputTest, FrequencyZeroIsSilenceOfItsLengthBeforeTheNextTone) {
  tones.playTone(0, 1.0F);
  tones.playTone(2000, 0.05F);
  playOut();
  EXPECT_EQ(runs(), (std::vector<ToneRun>{{18, 33}, {596, 1}, {0, 1}}));
}

// The platform's clock tick runs every 32nd period, counted over every run of
// tones: the count is never reset.
TEST_F(ToneOutputTest, ClockTickEvery32PeriodsWithItsPhaseCarriedOver) {
  tones.playTone(1000, 20.0F / 33.0F);  // n = 13: 19 periods
  playOut();
  ASSERT_EQ(periodsRun(), 20U);
  EXPECT_EQ(machine.timer.clockTicks(), 0);

  tones.playTone(1000, 1.0F);  // 33 periods: the 32nd period overall is the 12th of this run
  for (int i = 0; i < 11; ++i) machine.timer.step();
  EXPECT_EQ(machine.timer.clockTicks(), 0);
  machine.timer.step();
  EXPECT_EQ(machine.timer.clockTicks(), 1);
  playOut();
  EXPECT_EQ(periodsRun(), 20U + 34U);
  EXPECT_EQ(machine.timer.clockTicks(), 1);  // the 64th period is not reached
}

TEST_F(ToneOutputTest, StopTonesAlsoWhenNothingSounds) {
  tones.stopTones();
  EXPECT_FALSE(tones.running());
  EXPECT_FALSE(machine.timer.started());
  tones.playTone(2000, 0.05F);
  playOut();
  EXPECT_EQ(runs(), (std::vector<ToneRun>{{596, 1}, {0, 1}}));
}

TEST_F(ToneOutputTest, BeepWaitsUntilTheToneOutputIsIdle) {
  runtime.start();
  tones.playTone(1000, 1.0F);
  tones.playTone(2000, 1.0F);
  runtime.console.putChar(0x07);
  EXPECT_EQ(periodsRun(), 67U) << "66 periods of tone and the one that finds the queue empty";
  EXPECT_FALSE(tones.running());
  EXPECT_EQ(machine.screen.beeps(), 1);
  // Idle: the beep does not wait at all.
  runtime.console.putChar(0x07);
  EXPECT_EQ(periodsRun(), 67U);
  EXPECT_EQ(machine.screen.beeps(), 2);
}

TEST(ToneQueueBlock, UnobtainableBlockIsOutOfMemory) {
  platform::MemoryMachine machine;
  Runtime runtime(machine.platform());
  EXPECT_EQ(fatalErrorOf([&] {
              runtime.tones.reserveQueue([](std::size_t) noexcept -> void* { return nullptr; });
            }),
            7);
}

TEST(ToneQueueBlock, ReleasedAndReservedAgain) {
  platform::MemoryMachine machine;
  Runtime runtime(machine.platform());
  runtime.tones.reserveQueue();
  runtime.tones.releaseQueue();
  runtime.tones.reserveQueue();
  runtime.tones.playTone(2000, 0.05F);
  runtime.tones.waitForSilence();
  EXPECT_EQ(machine.timer.periods().size(), 2U);
}

// playTone never lets more than two records wait, so the queue's own limit is
// shown on the queue: 38 records in order, wrapping round its block.
TEST(ToneQueue, HoldsThirtyEightRecordsFirstInFirstOut) {
  ToneQueue queue;
  std::uint16_t next = 1;
  std::uint16_t expected = 1;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < ToneQueue::kCapacity; ++i) {
      queue.push({next, static_cast<std::uint16_t>(next + 1000U)});
      ++next;
    }
    for (std::size_t i = 0; i < ToneQueue::kCapacity - 5; ++i) {
      const ToneRecord record = queue.take();
      EXPECT_EQ(record.periods, expected);
      EXPECT_EQ(record.divisor, expected + 1000U);
      ++expected;
    }
    for (int i = 0; i < 5; ++i) {
      const ToneRecord record = queue.take();
      EXPECT_EQ(record.periods, expected);
      ++expected;
    }
  }
}

TEST(ToneQueue, ClearDropsEveryWaitingRecord) {
  ToneQueue queue;
  queue.push({1, 2});
  queue.push({3, 4});
  queue.clear();
  queue.push({5, 6});
  const ToneRecord record = queue.take();
  EXPECT_EQ(record.periods, 5U);
  EXPECT_EQ(record.divisor, 6U);
}

}  // namespace
}  // namespace vornellumbrik
