// The error tone sweep as the speaker plays it: 161 tones from 2000 Hz down to
// 400 Hz, their lengths in periods by band, and what a break during it does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/runtime.h"
#include "dialogue/error_tone.h"
#include "platform/memory/memory_machine.h"
#include "unit/tone_test_support.h"

namespace vornellumbrik {
namespace {

constexpr std::uint16_t kToneLine = 60;

// The sweep as it should sound: each band of frequencies with the periods of
// its tones (100 / f ticks as a single, 22 counts a tick, 1.5 periods a count).
struct Band {
  int highest;
  int lowest;
  std::size_t periods;
};
constexpr Band kBands[] = {
    {2000, 1470, 1}, {1460, 890, 3}, {880, 630, 4}, {620, 490, 6}, {480, 410, 7}, {400, 400, 9},
};

std::vector<ToneRun> expectedSweep() {
  std::vector<ToneRun> runs;
  for (const Band& band : kBands) {
    for (int f = band.highest; f >= band.lowest; f -= 10) {
      runs.push_back({static_cast<std::uint16_t>(1'193'180 / f), band.periods});
    }
  }
  return runs;
}

std::size_t totalPeriods(const std::vector<ToneRun>& runs) {
  std::size_t total = 0;
  for (const ToneRun& run : runs) total += run.periods;
  return total;
}

class ErrorToneTest : public ::testing::Test {
 protected:
  ErrorToneTest() { runtime.start(); }

  std::vector<ToneRun> soundedRuns() {
    runtime.tones.waitForSilence();
    std::vector<ToneRun> runs = toneRunsOf(machine.timer.periods());
    EXPECT_FALSE(runs.empty());
    if (!runs.empty()) {
      EXPECT_EQ(runs.back(), (ToneRun{0, 1})) << "the period that finds the queue empty";
      runs.pop_back();
    }
    return runs;
  }

  platform::MemoryMachine machine;
  Runtime runtime{machine.platform()};
};

TEST_F(ErrorToneTest, SweepsFrom2000HzTo400HzInOneUnbrokenRun) {
  const std::vector<ToneRun> expected = expectedSweep();
  ASSERT_EQ(expected.size(), 161U);
  ASSERT_EQ(totalPeriods(expected), 481U);
  EXPECT_EQ(expected.front(), (ToneRun{596, 1}));  // 2000 Hz for 0.05 ticks
  EXPECT_EQ(expected.back(), (ToneRun{2982, 9}));  // 400 Hz for 0.25 ticks

  playErrorTone(runtime, kToneLine);
  EXPECT_TRUE(runtime.tones.running()) << "returns while the last tones still sound";
  EXPECT_EQ(soundedRuns(), expected) << "no tone at 390 Hz, no gap";
  EXPECT_EQ(runtime.keyWatcher.currentLine(), kToneLine);
}

TEST_F(ErrorToneTest, TwoSweepsInARowJoin) {
  playErrorTone(runtime, kToneLine);
  playErrorTone(runtime, kToneLine);
  std::vector<ToneRun> expected = expectedSweep();
  const std::vector<ToneRun> once = expected;
  expected.insert(expected.end(), once.begin(), once.end());
  const std::vector<ToneRun> sounded = soundedRuns();
  EXPECT_EQ(sounded, expected);
  EXPECT_EQ(totalPeriods(sounded), 962U);
}

TEST_F(ErrorToneTest, BreakDuringTheSweepStopsItAndCutsTheTone) {
  machine.keyboard.press(platform::KeyStroke{.scanCode = 0x46, .ctrl = true});
  // The key that ends the "Hit any key to return to system" wait.
  machine.keyboard.press(platform::KeyStroke{.scanCode = 0x2D, .character = 'x'});
  try {
    playErrorTone(runtime, kToneLine);
    FAIL() << "the break was not taken";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.reason.kind, StopKind::userBreak);
    EXPECT_LT(machine.timer.periods().size(), 481U);
    runtime.stop(stop);
  }
  EXPECT_FALSE(runtime.tones.running());
  EXPECT_FALSE(machine.timer.started());
  EXPECT_FALSE(machine.toneGenerator.speakerIsOn());
}

TEST_F(ErrorToneTest, StopRequestedBeforeTheSweepQueuesNothing) {
  runtime.keyWatcher.requestStop(StopReason{StopKind::terminated, 0, 15});
  EXPECT_THROW(playErrorTone(runtime, kToneLine), ProgramStop);
  EXPECT_FALSE(runtime.tones.running());
  EXPECT_EQ(runtime.keyWatcher.currentLine(), kToneLine);
}

}  // namespace
}  // namespace vornellumbrik
