// The window's tone on SDL's audio: through the disk driver, whose file holds
// every sample the callback made, a run of tones sounds exactly its periods
// with no gap, at the real pace of the time base, and the bell its 896 Hz for
// 31/64 s; a quiet device is closed and opened again for the next run;
// without a sound device the silent timer runs the clock in real time.
#include "platform/window/window_tone.h"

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

#include "platform/pc/period_clock.h"
#include "window/support/offscreen_sdl.h"
#include "window/support/temp_directory.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kPeriodSamples = 2048.0 * 48'000 / 1'193'182;  // 82.39

// The window's thread as far as the tone needs it: calls service() whenever
// the tone asks.
class ServiceThread {
 public:
  std::function<void()> request() {
    return [this] {
      wanted_.fetch_add(1);
      wanted_.notify_one();
    };
  }
  void serve(WindowTone& tone) {
    thread_ = std::thread([this, &tone] {
      std::uint32_t seen = 0;
      while (!quit_.load()) {
        wanted_.wait(seen);
        seen = wanted_.load();
        if (!quit_.load()) tone.service();
      }
    });
  }
  ~ServiceThread() {
    quit_.store(true);
    wanted_.fetch_add(1);
    wanted_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<std::uint32_t> wanted_{0};
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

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
  int calls = 0;
  Clock::time_point firstCall, lastCall;

 private:
  ToneClock& clock_;
  int left_;
  int periods_;
};

struct Sound {
  std::size_t first = 0;
  std::size_t length = 0;
  std::size_t silentInside = 0;
  double frequency = 0;  // from the zero crossings of all of it
};

Sound soundIn(const std::vector<std::int16_t>& samples) {
  Sound sound;
  std::size_t first = samples.size(), last = 0, crossings = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    if (first == samples.size()) first = i;
    last = i;
  }
  if (first == samples.size()) return sound;
  sound.first = first;
  sound.length = last - first + 1;
  for (std::size_t i = first; i <= last; ++i) {
    if (samples[i] == 0) ++sound.silentInside;
    if (i > first && (samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  sound.frequency =
      static_cast<double>(crossings) / 2.0 / (static_cast<double>(sound.length) / 48'000);
  return sound;
}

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

  std::vector<std::int16_t> played() {
    tone_->close();
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  window_test::TempDirectory directory_{"vl-tone"};
  const std::string file_ = directory_.file("samples.raw");
  window_test::OffscreenSdl sdl_{0};
  ServiceThread service_;
  std::unique_ptr<WindowTone> tone_ = std::make_unique<WindowTone>(service_.request());
  bool serving_ = (service_.serve(*tone_), true);
};

TEST_F(WindowToneTest, ARunOfTonesSoundsItsPeriodsWithoutAGapAtTheirPace) {
  Tones tones(*tone_, 60, 2);
  tone_->startPeriodicTimer(2048, tones);
  tones.ended.wait(false);
  EXPECT_TRUE(tone_->deviceOpen());
  EXPECT_FALSE(tone_->silent());
  EXPECT_GE(tones.lastCall - tones.firstCall, periodStart(119, 2048))
      << "the handler ran faster than the time base";
  const Sound sound = soundIn(played());
  EXPECT_NEAR(static_cast<double>(sound.length), 120 * kPeriodSamples, kPeriodSamples);
  EXPECT_EQ(sound.silentInside, 0U);
  // Half the periods at 2002 Hz, half at 400 Hz.
  EXPECT_NEAR(sound.frequency, (2001.98 + 400.13) / 2, 40);
}

TEST_F(WindowToneTest, TheBellIs896HzFor31_64Seconds) {
  tone_->beep();
  const Sound sound = soundIn(played());
  EXPECT_NEAR(static_cast<double>(sound.length), 31.0 / 64 * 48'000, kPeriodSamples);
  EXPECT_EQ(sound.silentInside, 0U);
  EXPECT_NEAR(sound.frequency, 1'193'182.0 / 0x533, 10);
}

TEST_F(WindowToneTest, AQuietDeviceIsClosedAndOpenedAgainForTheNextRun) {
  Tones first(*tone_, 1, 5);
  tone_->startPeriodicTimer(2048, first);
  first.ended.wait(false);
  const Clock::time_point deadline = Clock::now() + 10s;
  while (tone_->deviceOpen() && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(tone_->deviceOpen()) << "still open after a quiet while";
  Tones second(*tone_, 1, 5);
  tone_->startPeriodicTimer(2048, second);
  second.ended.wait(false);
  EXPECT_EQ(second.calls, 5);
}

class WindowToneWithoutDeviceTest : public WindowToneTest {
 protected:
  WindowToneWithoutDeviceTest() : WindowToneTest("no-such-driver") {}
};

TEST_F(WindowToneWithoutDeviceTest, TheSilentTimerRunsTheClockInRealTime) {
  Tones tones(*tone_, 100, 1);
  tone_->startPeriodicTimer(2048, tones);
  tones.ended.wait(false);
  EXPECT_GE(tones.lastCall - tones.firstCall, periodStart(99, 2048));
  EXPECT_TRUE(tone_->silent());
  EXPECT_FALSE(tone_->deviceOpen());
  EXPECT_EQ(tones.calls, 100);
}

}  // namespace
}  // namespace vornellumbrik::platform
