// The silent timer: a tone device with no sound device runs the periods of
// a run at their real pace, none while the timer is stopped or held off, and
// its thread sleeps between runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/pc/period_clock.h"
#include "platform/pc/tone_device.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Counts its calls and ends the run itself after `periods` of them.
class TimedRun final : public PeriodHandler {
 public:
  TimedRun(PeriodicTimer& timer, int periods) : timer_(timer), periods_(periods) {}
  void onPeriod() override {
    if (calls.fetch_add(1) + 1 == periods_) {
      timer_.stopPeriodicTimer();
      ended.store(true);
      ended.notify_all();
    }
  }
  std::atomic<int> calls{0};
  std::atomic<bool> ended{false};
  // Waits for the end of the run, then for the handler call that ended it
  // to have returned (a stop from another thread waits for that).
  void waitForEnd() {
    ended.wait(false);
    timer_.stopPeriodicTimer();
  }

 private:
  PeriodicTimer& timer_;
  int periods_;
};

class SilentTimerTest : public ::testing::Test {
 protected:
  ToneDevice clock_{SinkOpener{}};
};

TEST_F(SilentTimerTest, ARunTakesItsPeriodsInRealTime) {
  // 481 periods: the length of the error tone's sweep, 825.6 ms.
  TimedRun run(clock_, 481);
  const Clock::time_point start = Clock::now();
  clock_.startPeriodicTimer(2048, run);
  run.waitForEnd();
  const auto took = Clock::now() - start;
  EXPECT_EQ(run.calls.load(), 481);
  EXPECT_GE(took, periodStart(480, 2048)) << "never faster than the time base";
  EXPECT_LT(took, 3s);
}

TEST_F(SilentTimerTest, NoPeriodRunsWhileStoppedOrHeldOffAndTheNextRunStartsAfresh) {
  TimedRun first(clock_, 1000);
  clock_.startPeriodicTimer(2048, first);
  std::this_thread::sleep_for(30ms);
  clock_.stopPeriodicTimer();
  const int calls = first.calls.load();
  EXPECT_GT(calls, 0);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(first.calls.load(), calls) << "stopped";

  TimedRun second(clock_, 20);
  clock_.holdOff();
  clock_.startPeriodicTimer(2048, second);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(second.calls.load(), 0) << "held off";
  clock_.release();
  second.waitForEnd();
  EXPECT_EQ(second.calls.load(), 20);
}

TEST_F(SilentTimerTest, StopEndsTheThreadWhereverItWaits) {
  TimedRun run(clock_, 100'000);
  clock_.startPeriodicTimer(2048, run);
  std::this_thread::sleep_for(10ms);
  const Clock::time_point start = Clock::now();
  clock_.close();
  clock_.close();
  EXPECT_LT(Clock::now() - start, 100ms);
  const int calls = run.calls.load();
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(run.calls.load(), calls);
}

}  // namespace
}  // namespace vornellumbrik::platform
