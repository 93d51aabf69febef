// The tone device's timer on its own thread: no thread and no device until
// the first tone; the handler runs until it stops the timer itself, never
// while the dialogue holds it off, and never after a stop from the dialogue
// has returned; close ends it all. Run on ALSA's file device (writing to
// /dev/null) and with no sound device at all.
#include <dirent.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/posix/alsa_tone.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;

// Counts its calls; stops the timer itself at a given call; notes any call
// made while the test holds the timer off.
class CountingHandler final : public PeriodHandler {
 public:
  explicit CountingHandler(PeriodicTimer& timer, int stopAt = -1)
      : timer_(timer), stopAt_(stopAt) {}
  // A call that stopped the timer may still be running on the timer's thread
  // when the test has seen its count: stopping the timer waits for it.
  ~CountingHandler() override { timer_.stopPeriodicTimer(); }
  CountingHandler(const CountingHandler&) = delete;
  CountingHandler& operator=(const CountingHandler&) = delete;

  void onPeriod() override {
    inside.store(true);
    if (held.load()) callsWhileHeld.fetch_add(1);
    caller.store(std::this_thread::get_id() == testThread_ ? 1 : 2);
    if (calls.fetch_add(1) + 1 == stopAt_) timer_.stopPeriodicTimer();
    inside.store(false);
  }

  std::atomic<int> calls{0};
  std::atomic<int> callsWhileHeld{0};
  std::atomic<bool> held{false};
  std::atomic<bool> inside{false};
  std::atomic<int> caller{0};  // 1: the test's thread, 2: another

 private:
  PeriodicTimer& timer_;
  int stopAt_;
  std::thread::id testThread_ = std::this_thread::get_id();
};

// Waits (bounded) until `done` holds.
template <typename Condition>
bool eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The threads of this process.
int threadCount() {
  DIR* tasks = opendir("/proc/self/task");
  int count = 0;
  while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

class ToneDeviceTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string config =
        std::string(VORNELLUMBRIK_SOURCE_DIR) + "/tests/e2e/alsa/" + GetParam();
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("TONE_WAV", "/dev/null", 1);
    threadsBefore = threadCount();
    device = openAlsaTone();
    ASSERT_TRUE(device);
  }
  void TearDown() override {
    if (device) device->close();
    unsetenv("ALSA_CONFIG_PATH");
    unsetenv("TONE_WAV");
  }

  bool soundExpected() const { return std::string(GetParam()) == "wav_capture.conf"; }
  // The device's thread, and with a device the watch over it.
  int threadsWhileOpen() const { return threadsBefore + (soundExpected() ? 2 : 1); }

  int threadsBefore = 0;
  std::unique_ptr<ToneDevice> device;
};

TEST_P(ToneDeviceTest, NoThreadAndNoDeviceUntilTheFirstTone) {
  EXPECT_EQ(threadCount(), threadsBefore);
  EXPECT_FALSE(device->report().opened);
  CountingHandler handler(*device, 3);
  device->startPeriodicTimer(2048, handler);
  ASSERT_TRUE(eventually([&] { return handler.calls.load() >= 3; }));
  EXPECT_TRUE(device->report().opened);
  EXPECT_EQ(device->report().sound, soundExpected());
  EXPECT_TRUE(eventually([&] { return threadCount() == threadsWhileOpen(); }));
  device->close();
  // A thread joined is listed for a moment longer, while the kernel ends it.
  EXPECT_TRUE(eventually([&] { return threadCount() == threadsBefore; }));
}

// The stop sequence cuts the tones off whether any played or not.
TEST_P(ToneDeviceTest, AStopOrAReleaseWithNoToneStartsNothing) {
  device->holdOff();
  device->speakerOff();
  device->stopPeriodicTimer();
  device->release();
  EXPECT_EQ(threadCount(), threadsBefore);
  EXPECT_FALSE(device->report().opened);
  // A timer started while held off starts the thread at the release.
  CountingHandler handler(*device, 3);
  device->holdOff();
  device->startPeriodicTimer(2048, handler);
  EXPECT_EQ(threadCount(), threadsBefore);
  device->release();
  ASSERT_TRUE(eventually([&] { return handler.calls.load() >= 3; }));
}

TEST_P(ToneDeviceTest, PrepareOpensTheDeviceAheadOfTheFirstTone) {
  device->prepare();
  ASSERT_TRUE(eventually([&] { return device->report().opened; }));
  EXPECT_EQ(device->report().sound, soundExpected());
  EXPECT_TRUE(eventually([&] { return threadCount() == threadsWhileOpen(); }));
  device->prepare();  // once is enough
  EXPECT_EQ(threadCount(), threadsWhileOpen());
  CountingHandler handler(*device, 3);
  device->startPeriodicTimer(2048, handler);
  ASSERT_TRUE(eventually([&] { return handler.calls.load() >= 3; }));
}

TEST_P(ToneDeviceTest, ClosedBeforeAnyToneStartsNothingAfterwards) {
  device->close();
  CountingHandler handler(*device);
  device->startPeriodicTimer(2048, handler);
  device->prepare();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(handler.calls.load(), 0);
  EXPECT_EQ(threadCount(), threadsBefore);
}

TEST_P(ToneDeviceTest, HandlerRunsOnTheTimersThreadUntilItStopsTheTimer) {
  CountingHandler handler(*device, 40);
  device->startPeriodicTimer(2048, handler);
  ASSERT_TRUE(eventually([&] { return handler.calls.load() >= 40; }));
  std::this_thread::sleep_for(20ms);  // a dozen periods
  EXPECT_EQ(handler.calls.load(), 40);
  EXPECT_EQ(handler.caller.load(), 2);
  EXPECT_GE(device->report().startLatency.count(), 0);

  // And it starts again.
  CountingHandler again(*device, 5);
  device->startPeriodicTimer(2048, again);
  ASSERT_TRUE(eventually([&] { return again.calls.load() >= 5; }));
}

TEST_P(ToneDeviceTest, NoHandlerCallWhileHeldOffAndTheCallsGoOnAfterwards) {
  CountingHandler handler(*device);
  device->startPeriodicTimer(2048, handler);
  ASSERT_TRUE(eventually([&] { return handler.calls.load() >= 3; }));
  for (int i = 0; i < 300; ++i) {
    device->holdOff();
    EXPECT_FALSE(handler.inside.load()) << "a call in progress has finished when holdOff returns";
    handler.held.store(true);
    // Sometimes across a period boundary, sometimes not.
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(700 + 10 * i));
    handler.held.store(false);
    device->release();
  }
  const int before = handler.calls.load();
  ASSERT_TRUE(eventually([&] { return handler.calls.load() > before + 10; }));
  EXPECT_EQ(handler.callsWhileHeld.load(), 0);
  device->stopPeriodicTimer();
}

TEST_P(ToneDeviceTest, NoCallAfterAStopFromTheDialogue) {
  CountingHandler handler(*device);
  device->startPeriodicTimer(2048, handler);
  ASSERT_TRUE(eventually([&] { return handler.calls.load() >= 10; }));
  device->stopPeriodicTimer();
  EXPECT_FALSE(handler.inside.load());
  const int stoppedAt = handler.calls.load();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(handler.calls.load(), stoppedAt);
}

// A tone cut off by the dialogue and a new run at once: the new run begins.
TEST_P(ToneDeviceTest, RunStartedRightAfterACutBegins) {
  CountingHandler first(*device);
  device->startPeriodicTimer(2048, first);
  ASSERT_TRUE(eventually([&] { return first.calls.load() >= 5; }));
  CountingHandler second(*device, 10);
  device->holdOff();
  device->stopPeriodicTimer();
  device->startPeriodicTimer(2048, second);
  device->release();
  ASSERT_TRUE(eventually([&] { return second.calls.load() >= 10; }));
  EXPECT_EQ(second.callsWhileHeld.load(), 0);
  // The tenth call stops the timer from inside itself and may still be
  // returning: the device's thread is joined before the handlers go.
  device->close();
}

// The stop sequence holds the timer off and stops it inside the hold.
TEST_P(ToneDeviceTest, StopWhileHeldOff) {
  CountingHandler handler(*device);
  device->startPeriodicTimer(2048, handler);
  ASSERT_TRUE(eventually([&] { return handler.calls.load() >= 5; }));
  device->holdOff();
  device->speakerOff();
  device->stopPeriodicTimer();
  device->release();
  const int stoppedAt = handler.calls.load();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(handler.calls.load(), stoppedAt);
}

TEST_P(ToneDeviceTest, CloseWhileRunningEndsTheCallsAndLaterCallsChangeNothing) {
  CountingHandler handler(*device);
  device->setToneDivisor(596);
  device->speakerOn();
  device->startPeriodicTimer(2048, handler);
  ASSERT_TRUE(eventually([&] { return handler.calls.load() >= 5; }));
  device->close();
  const int closedAt = handler.calls.load();
  device->holdOff();
  device->stopPeriodicTimer();
  device->release();
  device->close();
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(handler.calls.load(), closedAt);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Devices, ToneDeviceTest, ::testing::Values("wav_capture.conf", "no_device.conf"),
                         [](const auto& testCase) {
                           return std::string(testCase.param) == "no_device.conf" ? "Silent" : "FileDevice";
                         });
// clang-format on

}  // namespace
}  // namespace vornellumbrik::platform
