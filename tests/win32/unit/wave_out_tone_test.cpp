// The tone device on Windows: its waits last until their time, and a wake
// ends one, also where the system gave no event or no timer (the C++
// library's waits stand in, never a wait that returns at once and leaves the
// device's thread spinning); and waveOut is opened at the first tone, not
// when the tone is made.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win32/waitable_timer_host.h"
#include "platform/win32/wave_out_tone.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct HostCase {
  const char* name;
  bool event;
  bool timer;
};

TEST(WaitableTimerHost, SleepsUntilItsTimeOrAWakeWithOrWithoutItsHandles) {
  for (const HostCase& c :
       {HostCase{"event and timer", true, true}, HostCase{"no event", false, true},
        HostCase{"no timer", true, false}, HostCase{"neither", false, false}}) {
    SCOPED_TRACE(c.name);
    WaitableTimerHost host(
        OwnedHandle(c.event ? ::CreateEventW(nullptr, FALSE, FALSE, nullptr) : nullptr),
        OwnedHandle(c.timer ? ::CreateWaitableTimerW(nullptr, FALSE, nullptr) : nullptr));
    const Clock::time_point start = Clock::now();
    host.sleep(host.arm(), start + 40ms);
    EXPECT_GE(Clock::now() - start, 35ms) << "a timed sleep";

    const ToneHost::Ticket ticket = host.arm();
    std::thread waker([&] {
      std::this_thread::sleep_for(40ms);
      host.wake();
    });
    const Clock::time_point untimed = Clock::now();
    host.sleep(ticket, std::nullopt);
    EXPECT_GE(Clock::now() - untimed, 30ms) << "a sleep until woken";
    waker.join();
  }
}

TEST(WaveOutTone, OpensNothingBeforeItsFirstTone) {
  const std::unique_ptr<ToneDevice> tone = openWaveOutTone();
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(tone->report().opened);
  tone->prepare();
  const Clock::time_point deadline = Clock::now() + 10s;
  while (!tone->report().opened && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(tone->report().opened);
}

}  // namespace
}  // namespace vornellumbrik::platform
