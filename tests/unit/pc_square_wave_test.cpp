// The tone clock's arithmetic: where the periods of the time base fall in the
// sample stream, and the square wave across changes of divisor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/pc/period_clock.h"
#include "platform/pc/square_wave.h"

namespace vornellumbrik::platform {
namespace {

struct ClockCase {
  std::uint32_t rate;
  std::uint64_t periods;
  std::uint64_t samples;  // ceil(periods * 2048 * rate / 1193182)
};

class PeriodClockTest : public ::testing::TestWithParam<ClockCase> {};

// Period lengths never drift from the exact time base, over any run.
TEST_P(PeriodClockTest, PeriodsAddUpToTheExactTime) {
  const ClockCase& c = GetParam();
  PeriodClock clock(c.rate, 2048);
  const std::uint32_t shortest = 2048 * c.rate / kTimerClockHz;
  std::uint64_t total = 0;
  for (std::uint64_t k = 0; k < c.periods; ++k) {
    const std::uint32_t length = clock.nextPeriodSamples();
    ASSERT_TRUE(length == shortest || length == shortest + 1) << "period " << k << ": " << length;
    total += length;
  }
  EXPECT_EQ(total, c.samples);
  EXPECT_EQ(clock.periodsBegun(), c.periods);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rates, PeriodClockTest,
                         ::testing::Values(ClockCase{48000, 1, 83}, ClockCase{48000, 481, 39629},
                                           ClockCase{48000, 962, 79258},
                                           ClockCase{48000, 65535, 5399305},  // the longest tone
                                           ClockCase{48000, 1193182, 98304000},  // a whole number of samples
                                           ClockCase{44100, 481, 36409}, ClockCase{8000, 32, 440}),
                         [](const auto& c) {
                           return std::to_string(c.param.periods) + "PeriodsAt" +
                                  std::to_string(c.param.rate) + "Hz";
                         });
// clang-format on

TEST(PeriodClock, RestartBeginsAtPeriodZero) {
  PeriodClock clock(48000, 2048);
  for (int i = 0; i < 5; ++i) clock.nextPeriodSamples();
  clock.restart();
  EXPECT_EQ(clock.periodsBegun(), 0U);
  EXPECT_EQ(clock.nextPeriodSamples(), 83U);
}

// Lengths of the runs of equal sign in a rendering: half-waves.
std::vector<std::size_t> halfWaves(const std::vector<std::int16_t>& samples) {
  std::vector<std::size_t> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (i == 0 || (samples[i] < 0) != (samples[i - 1] < 0)) {
      runs.push_back(1);
    } else {
      ++runs.back();
    }
  }
  return runs;
}

std::vector<std::int16_t> render(SquareWave& wave, std::size_t count, bool on = true) {
  std::vector<std::int16_t> samples(count, 1);
  wave.render(samples.data(), count, on);
  return samples;
}

struct WaveCase {
  std::uint16_t divisor;
  std::size_t crossingsPerSecond;  // 2 * 1193182 / divisor, rounded down
};

class SquareWaveTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(SquareWaveTest, SoundsTheDivisorsFrequency) {
  SquareWave wave(48000);
  wave.setDivisor(GetParam().divisor);
  const std::vector<std::int16_t> second = render(wave, 48000);
  const std::vector<std::size_t> runs = halfWaves(second);
  // Whole half-waves in one second: within one of twice the frequency.
  EXPECT_NEAR(static_cast<double>(runs.size() - 1),
              static_cast<double>(GetParam().crossingsPerSecond), 1.0);
  EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](std::int16_t s) {
    return s == SquareWave::kAmplitude || s == -SquareWave::kAmplitude;
  }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Divisors, SquareWaveTest,
                         ::testing::Values(WaveCase{596, 4003},     // 2001.98 Hz
                                           WaveCase{2982, 800},     // 400.13 Hz
                                           WaveCase{32248, 74},     // 37 Hz
                                           WaveCase{50, 47727}),    // 23.9 kHz, just below half the rate
                         [](const auto& c) { return "Divisor" + std::to_string(c.param.divisor); });

TEST(SquareWave, ToneAtOrAboveHalfTheRateIsSilent) {
  for (const std::uint16_t divisor : {std::uint16_t{18}, std::uint16_t{49}}) {
    SquareWave wave(48000);
    // clang-format on
    wave.setDivisor(divisor);
    const std::vector<std::int16_t> samples = render(wave, 1000);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }))
        << divisor;
  }
}

TEST(SquareWave, SpeakerOffIsSilence) {
  SquareWave wave(48000);
  wave.setDivisor(596);
  const std::vector<std::int16_t> samples = render(wave, 500, false);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
}

// A change of divisor keeps the phase: the half-wave under way at the change
// is never shorter than the shorter of the two tones' half-waves, wherever
// the change falls. A phase that started again would leave a click.
TEST(SquareWave, ToneChangesJoinWithoutARuntHalfWave) {
  for (std::size_t changeAt = 1; changeAt < 60; ++changeAt) {
    SquareWave wave(48000);
    wave.setDivisor(596);  // half-wave 11.99 samples
    std::vector<std::int16_t> samples = render(wave, 100 + changeAt);
    wave.setDivisor(1193);  // 1000 Hz: half-wave 24 samples
    const std::vector<std::int16_t> after = render(wave, 200);
    samples.insert(samples.end(), after.begin(), after.end());
    std::vector<std::size_t> runs = halfWaves(samples);
    runs.pop_back();  // cut off by the end of the rendering
    EXPECT_GE(*std::min_element(runs.begin(), runs.end()), 11U) << "change at " << changeAt;
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
