// The error tone from the calculator in its window, through SDL's disk audio
// driver, whose file holds every sample played: one refused answer sounds one
// sweep of 481 periods of the tone time base, from about 2000 Hz down to
// 400 Hz, with no gap. With the driver's file a pipe that nobody reads, the
// device hangs, and is given up: the dialogue goes on and the run ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
  // The disk driver takes the samples as fast as they come, the pace the
  // callback's own, as a sound card's: left to sleep a buffer's length after
  // each callback as well, it would play at half the speed, and the stream,
  // behind by its whole lead at every callback, would have no lead left to
  // hold the silence after a tone for a late next one.
  start.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file, "SDL_DISKAUDIODELAY=0"};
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
  // Once: the sweep holds together on a loaded machine.
  const Samples samples = playOneRefusal(directory.file("samples.raw"));
  const test::Sound sound = test::soundIn(samples.samples);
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

// Types the answers, each ended with Enter ("" is Enter alone).
void answer(const XvfbDisplay& display, const std::vector<std::string>& answers) {
  for (const std::string& a : answers) {
    if (!a.empty()) display.type(a);
    display.keys({"Return"});
  }
}

// The disk driver's file is a pipe: nobody opens its other end (opening the
// device waits for a reader for ever), or a reader holds it and never reads
// (the device's writes stop once the pipe is full). The refused answer's
// sweep ends all the same, the worked example's answers typed after it are
// taken, and the run ends as it should, its window and SDL shut down without
// waiting for the device.
TEST(CalculatorSound, ADeviceThatHangsIsGivenUpAndTheRunGoesOnAndEnds) {
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "nobody reads the pipe" : "nobody opens the pipe");
    const TempDirectory directory("vl-hang");
    const std::string pipe = directory.file("samples.pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int held = reader ? ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    {
      CalculatorStart start;
      start.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + pipe};
      CalculatorWindow calculator(start);
      answer(calculator.display(), {"", "1", "0"});
      answer(calculator.display(), {"220", "12", "1", "4", "50", "1", ""});
      EXPECT_EQ(calculator.program().wait(15s), 0) << calculator.messages();
    }
    if (held >= 0) ::close(held);
  }
}

}  // namespace
}  // namespace vornellumbrik::test
