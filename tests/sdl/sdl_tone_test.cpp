// The window's tone on SDL's audio: through the disk driver, whose file holds
// every sample the callback made, a run of tones sounds exactly its periods
// with no gap, at the real pace of the time base, and the bell its 896 Hz for
// 31/64 s; a quiet device is closed and opened again for the next run;
// without a sound device the silent timer runs the clock in real time.
#include "platform/sdl/sdl_tone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/tone_samples.h"
#include "platform/pc/period_clock.h"
#include "sdl/support/offscreen_sdl.h"
#include "support/temp_directory.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kPeriodSamples = 2048.0 * 48'000 / 1'193'182;  // 82.39

// Tones one after the other, each `periods` long, alternating two divisors;
// ends the run after the last.
class Tones final : public PeriodHandler {
 public:
  Tones(ToneClock& clock, int count, int periods)
      : clock_(clock), left_(count * periods), periods_(periods) {}
  void onPeriod() override {
    if (left_ == 0) {
      clock_.speakerOff();
      clock_.stopPeriodicTimer();
      ended.store(true);
      ended.notify_all();
      return;
    }
    if (left_ % periods_ == 0) clock_.setToneDivisor((left_ / periods_) % 2 == 0 ? 596 : 2982);
    clock_.speakerOn();
    --left_;
    if (calls++ == 0) firstCall = Clock::now();
    lastCall = Clock::now();
  }
  std::atomic<bool> ended{false};
  // Waits for the end of the run, then for the handler call that ended it
  // to have returned (a stop from another thread waits for that).
  void waitForEnd() {
    ended.wait(false);
    clock_.stopPeriodicTimer();
  }
  int calls = 0;
  Clock::time_point firstCall, lastCall;

 private:
  ToneClock& clock_;
  int left_;
  int periods_;
};

class WindowToneTest : public ::testing::Test {
 protected:
  explicit WindowToneTest(const char* driver = "disk") {
    ::setenv("SDL_AUDIODRIVER", driver, 1);
    ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    // The disk driver takes samples as fast as they come: the pace is the
    // callback's own.
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
  }
  ~WindowToneTest() override { tone_->close(); }

  test::Samples played() {
    tone_->close();
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    test::Samples played{kToneSampleRate, std::vector<std::int16_t>(bytes.size() / 2)};
    std::memcpy(played.samples.data(), bytes.data(), played.samples.size() * 2);
    return played;
  }

  test::TempDirectory directory_{"vl-tone"};
  const std::string file_ = directory_.file("samples.raw");
  test::OffscreenSdl sdl_{0};
  std::unique_ptr<SdlTone> tone_ = std::make_unique<SdlTone>();
};

TEST_F(WindowToneTest, ARunOfTonesSoundsItsPeriodsWithoutAGapAtTheirPace) {
  Tones tones(*tone_, 30, 4);
  tone_->startPeriodicTimer(2048, tones);
  tones.waitForEnd();
  EXPECT_TRUE(tone_->deviceOpen());
  EXPECT_FALSE(tone_->silent());
  // The last call 119 periods after the first, but for the sleeps' jitter.
  EXPECT_GE(tones.lastCall - tones.firstCall, periodStart(118, 2048))
      << "the handler ran faster than the time base";
  const test::Samples samples = played();
  const test::Sound sound = test::soundIn(samples.samples);
  test::expectPeriods(samples, sound, 120);
  EXPECT_EQ(sound.silentInside, 0U);
  // Tones of four periods each, 2002 Hz and 400 Hz by turns.
  EXPECT_NEAR(test::frequencyAt(samples, sound.first, test::samplesOf(samples, 4)), 2001.98, 60);
  EXPECT_NEAR(test::frequencyAt(samples, sound.first + test::samplesOf(samples, 4),
                                test::samplesOf(samples, 4)),
              400.13, 20);
}

TEST_F(WindowToneTest, TheBellIs896HzFor31_64Seconds) {
  tone_->beep();
  const test::Samples samples = played();
  const test::Sound sound = test::soundIn(samples.samples);
  EXPECT_NEAR(static_cast<double>(sound.length), 31.0 / 64 * 48'000, kPeriodSamples);
  EXPECT_EQ(sound.silentInside, 0U);
  EXPECT_NEAR(test::frequencyAt(samples, sound.first, sound.length), 1'193'182.0 / 0x533, 5);
}

TEST_F(WindowToneTest, AQuietDeviceIsClosedAndOpenedAgainForTheNextRun) {
  Tones first(*tone_, 1, 5);
  tone_->startPeriodicTimer(2048, first);
  first.waitForEnd();
  const Clock::time_point deadline = Clock::now() + 10s;
  while (tone_->deviceOpen() && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(tone_->deviceOpen()) << "still open after a quiet while";
  Tones second(*tone_, 1, 5);
  tone_->startPeriodicTimer(2048, second);
  second.waitForEnd();
  EXPECT_EQ(second.calls, 5);
}

class WindowToneWithoutDeviceTest : public WindowToneTest {
 protected:
  WindowToneWithoutDeviceTest() : WindowToneTest("no-such-driver") {}
};

TEST_F(WindowToneWithoutDeviceTest, TheSilentTimerRunsTheClockInRealTime) {
  Tones tones(*tone_, 100, 1);
  tone_->startPeriodicTimer(2048, tones);
  tones.waitForEnd();
  EXPECT_GE(tones.lastCall - tones.firstCall, periodStart(98, 2048));
  EXPECT_TRUE(tone_->silent());
  EXPECT_FALSE(tone_->deviceOpen());
  EXPECT_EQ(tones.calls, 100);
}

}  // namespace
}  // namespace vornellumbrik::platform
