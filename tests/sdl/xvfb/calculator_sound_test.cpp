// The error tone from the calculator in its window, through SDL's disk audio
// driver, whose file holds every sample played: one refused answer sounds one
// sweep of 481 periods of the tone time base, from about 2000 Hz down to
// 400 Hz, with no gap.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "e2e/support/tone_samples.h"
#include "sdl/support/calculator_window.h"
#include "support/temp_directory.h"

namespace vornellumbrik::test {
namespace {

using test::Samples;

// The samples of one run that answers 0 to U1 (after 1 at the title), once
// the sweep has had time to end.
Samples playOneRefusal(const std::string& file) {
  CalculatorStart start;
  start.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file};
  CalculatorWindow calculator(start);
  calculator.display().type("1");
  calculator.display().keys({"Return"});
  calculator.display().type("0");
  calculator.display().keys({"Return"});
  std::this_thread::sleep_for(2500ms);  // 0.83 s of tones, and the lead before them
  calculator.program().terminate();
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Samples samples{48'000, std::vector<std::int16_t>(bytes.size() / 2)};
  std::memcpy(samples.samples.data(), bytes.data(), samples.samples.size() * 2);
  return samples;
}

TEST(CalculatorSound, OneRefusedAnswerIsOneSweepOf481PeriodsWithoutAGap) {
  const TempDirectory directory("vl-sound");
  Samples samples;
  test::Sound sound;
  // The sweep joins without a gap only if the dialogue's thread gets a
  // processor within two periods (3.4 ms) of each of its short tones; a
  // heavily loaded machine now and then misses that, so a broken sweep is
  // played once more, up to five times; a fault of the program breaks all.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    samples = playOneRefusal(directory.file("samples-" + std::to_string(attempt) + ".raw"));
    sound = test::soundIn(samples.samples);
    if (sound.length > 0 && sound.silentInside == 0) break;
    std::printf("attempt %d: the sweep was broken (%zu silent samples inside)\n", attempt,
                sound.silentInside);
  }
  ASSERT_GT(sound.length, 0U) << "nothing was heard";
  EXPECT_EQ(sound.silentInside, 0U);
  test::expectPeriods(samples, sound, test::kSweepPeriods);
  // The first three tones (2000, 1990, 1980 Hz) last a period each; the last
  // (400 Hz, divisor 2982: 400.13 Hz) nine.
  EXPECT_NEAR(test::frequencyAt(samples, sound.first, test::samplesOf(samples, 3)), 1992.0, 40.0);
  EXPECT_NEAR(test::frequencyAt(samples, sound.first + sound.length - test::samplesOf(samples, 9),
                                test::samplesOf(samples, 9)),
              400.13, 6.0);
}

}  // namespace
}  // namespace vornellumbrik::test
