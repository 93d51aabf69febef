// The tone device's one loop against a sink and a clock the test drives: the
// device's thread sleeps in the test's time, which moves on at once, so every
// handler call and every sample is where the loop put it, never where the
// scheduler did. Pushed: the lead, the periods on time, the linger and idle;
// a late wake and the time gained back; a cut; a run that joins the linger;
// a device given up for the silent timer; a close that races the thread's
// sleep. Pulled: the same stream in buffers of any size, and a cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/period_clock.h"
#include "platform/pc/tone_device.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

constexpr nanoseconds kPeriod = periodStart(1, 2048);
constexpr nanoseconds kPatience = 5s;  // only ever waited out when the loop is wrong

// Where period k of a stream begins, in samples at 48 kHz: its first sample
// at or after k * 2048 / 1,193,182 s.
std::size_t samplesUpTo(std::uint64_t k) {
  return static_cast<std::size_t>((k * 2048 * 48'000 + 1'193'181) / 1'193'182);
}

constexpr nanoseconds lasting(std::size_t samples) {
  return nanoseconds(static_cast<std::int64_t>(samples) * 1'000'000'000 / 48'000);
}

// The test's clock: a sleep until a time moves the clock there (and later by
// what the test wants a wake to be late), a sleep until woken blocks for real
// until a wake. The test may hold the thread in a given timed sleep, or stall
// its next ticket until a wake comes.
class DrivenHost final : public ToneHost {
 public:
  static constexpr Clock::time_point kStart{1000s};

  Clock::time_point now() override { return Clock::time_point(nanoseconds(now_.load())); }
  void advance(nanoseconds by) { now_.fetch_add(by.count()); }

  Ticket arm() override {
    std::unique_lock lock(mutex_);
    if (stallArm_) {
      stallArm_ = false;
      armStalled_ = true;
      const Ticket before = wakes_;
      changed_.notify_all();
      changed_.wait_for(lock, kPatience, [&] { return wakes_ != before; });
    }
    return wakes_;
  }

  void sleep(Ticket ticket, std::optional<Clock::time_point> until) override {
    std::unique_lock lock(mutex_);
    if (until) {
      ++timedSleeps_;
      const auto late = lateness_.find(timedSleeps_);
      now_.store(std::max(now_.load(), until->time_since_epoch().count()) +
                 (late == lateness_.end() ? 0 : late->second.count()));
      if (timedSleeps_ == holdAt_) {
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
      }
      return;
    }
    ++idles_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kPatience, [&] { return wakes_ != ticket; })) overslept_ = true;
  }

  void wake() override {
    std::lock_guard lock(mutex_);
    ++wakes_;
    changed_.notify_all();
  }

  void pacing(bool on) override {
    std::lock_guard lock(mutex_);
    pacings_.push_back(on);
  }

  // The test's side: ------------------------------------------------------

  // The wake from timed sleep `sleep` (counted from 1) comes `by` late.
  void lateAt(int sleep, nanoseconds by) { lateness_[sleep] = by; }
  // The thread stays in timed sleep `sleep` until resume().
  void holdAt(int sleep) { holdAt_ = sleep; }
  bool waitHeld() {
    return waitFor([&] { return held_; });
  }
  void resume() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Until the thread has gone to sleep idle `count` times in all.
  bool waitIdle(int count) {
    return waitFor([&] { return idles_ >= count; });
  }
  void stallNextArm() {
    std::lock_guard lock(mutex_);
    stallArm_ = true;
  }
  bool waitArmStalled() {
    return waitFor([&] { return armStalled_; });
  }
  bool overslept() {
    std::lock_guard lock(mutex_);
    return overslept_;
  }
  std::vector<bool> pacings() {
    std::lock_guard lock(mutex_);
    return pacings_;
  }

 private:
  template <typename Condition>
  bool waitFor(Condition done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, done);
  }

  std::atomic<std::int64_t> now_{kStart.time_since_epoch().count()};
  std::mutex mutex_;
  std::condition_variable changed_;
  Ticket wakes_ = 0;
  int timedSleeps_ = 0;
  int idles_ = 0;
  int holdAt_ = 0;
  bool held_ = false;
  bool stallArm_ = false;
  bool armStalled_ = false;
  bool overslept_ = false;
  std::map<int, nanoseconds> lateness_;
  std::vector<bool> pacings_;
};

// What a sink was asked, one letter an event: R restart, L the lead, W a
// period, D drop, F a failed write, X handed back; and every sample written.
struct SinkLog {
  std::mutex mutex;
  std::string trace;
  std::vector<std::int16_t> samples;
  int opens = 0;
  int writes = 0;             // lead and periods, counted from 1
  int failAt = 0;             // this write fails
  int afterLeadAt = 0;        // this write needed a restart behind a new lead
  bool restartFails = false;  // the first restart fails

  std::string traceNow() {
    std::lock_guard lock(mutex);
    return trace;
  }
  std::vector<std::int16_t> samplesNow() {
    std::lock_guard lock(mutex);
    return samples;
  }
};

class RecordingSink final : public PushSink {
 public:
  RecordingSink(SinkLog& log, SinkFormat format) : log_(log), format_(format) {}
  ~RecordingSink() override { note('X'); }

  SinkFormat format() const override { return format_; }
  bool restart() override {
    note('R');
    std::lock_guard lock(log_.mutex);
    return !std::exchange(log_.restartFails, false);
  }
  void drop() override { note('D'); }
  Written write(std::span<const std::int16_t> samples, bool lead) override {
    std::lock_guard lock(log_.mutex);
    if (++log_.writes == log_.failAt) {
      log_.trace += 'F';
      return Written::failed;
    }
    log_.trace += lead ? 'L' : 'W';
    log_.samples.insert(log_.samples.end(), samples.begin(), samples.end());
    return log_.writes == log_.afterLeadAt ? Written::afterLead : Written::all;
  }

 private:
  void note(char event) {
    std::lock_guard lock(log_.mutex);
    log_.trace += event;
  }
  SinkLog& log_;
  SinkFormat format_;
};

// Sounds `periods` periods (2002 Hz and 400 Hz by turns of four), then stops
// the timer itself at the next call; notes the time of every call.
class ToneRun final : public PeriodHandler {
 public:
  ToneRun(ToneClock& clock, ToneHost& host, std::size_t periods)
      : clock_(clock), host_(host), periods_(periods) {}
  void onPeriod() override {
    calls.push_back(host_.now());
    if (calls.size() <= periods_) {
      clock_.setToneDivisor((calls.size() - 1) / 4 % 2 == 0 ? 596 : 2982);
      clock_.speakerOn();
    } else {
      clock_.speakerOff();
      clock_.stopPeriodicTimer();
    }
  }
  std::vector<Clock::time_point> calls;

 private:
  ToneClock& clock_;
  ToneHost& host_;
  std::size_t periods_;
};

// The device, pushing into a recording sink of `format`, or into none.
struct PushedRig {
  explicit PushedRig(std::optional<SinkFormat> format) {
    auto driven = std::make_unique<DrivenHost>();
    host = driven.get();
    SinkOpener opener;
    if (format) {
      opener = [this, f = *format](const SinkRequest&) -> std::unique_ptr<PushSink> {
        std::lock_guard lock(log.mutex);
        ++log.opens;
        return std::make_unique<RecordingSink>(log, f);
      };
    }
    device = std::make_unique<ToneDevice>(std::move(opener), std::move(driven));
  }
  ~PushedRig() { device->close(); }

  SinkLog log;
  DrivenHost* host = nullptr;
  std::unique_ptr<ToneDevice> device;
};

std::size_t firstSound(const std::vector<std::int16_t>& s) {
  return static_cast<std::size_t>(std::find_if(s.begin(), s.end(), [](auto x) { return x != 0; }) -
                                  s.begin());
}
std::size_t pastLastSound(const std::vector<std::int16_t>& s) {
  return static_cast<std::size_t>(
      s.rend() - std::find_if(s.rbegin(), s.rend(), [](auto x) { return x != 0; }));
}
bool allSound(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                     s.begin() + static_cast<std::ptrdiff_t>(to), [](auto x) { return x != 0; });
}

constexpr std::size_t kRunPeriods = 40;

// Every call of a run at its period's time, period 0 at `start`.
void expectEveryCallOnTime(const std::vector<Clock::time_point>& calls, Clock::time_point start) {
  for (std::size_t k = 0; k < calls.size(); ++k) {
    EXPECT_EQ(calls[k], start + periodStart(k, 2048)) << "call " << k;
  }
}

// ---------------------------------------------------------------------------

struct DeviceCase {
  const char* name;
  std::optional<SinkFormat> format;
};

class PushedRun : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(PushedRun, IsItsLeadThenEveryPeriodOnTimeThenTheLingerThenIdle) {
  PushedRig p(GetParam().format);
  const bool sound = GetParam().format.has_value();
  const std::size_t lead = sound ? GetParam().format->leadSamples : 0;
  const std::size_t linger = sound ? 150 : 0;

  ToneRun run(*p.device, *p.host, kRunPeriods);
  p.device->startPeriodicTimer(2048, run);
  ASSERT_TRUE(p.host->waitIdle(1));

  // The run's calls and its stop, each at its period's time; idle once the
  // linger has played out.
  ASSERT_EQ(run.calls.size(), kRunPeriods + 1);
  expectEveryCallOnTime(run.calls, DrivenHost::kStart);
  EXPECT_EQ(p.host->now(), DrivenHost::kStart + periodStart(kRunPeriods + 1 + linger, 2048));
  EXPECT_EQ(p.host->pacings(), (std::vector<bool>{true, false}));

  const ToneDeviceReport report = p.device->report();
  EXPECT_TRUE(report.opened);
  EXPECT_EQ(report.sound, sound);
  EXPECT_EQ(report.leadFrames, lead);
  EXPECT_GE(report.startLatency.count(), 0);
  if (!sound) {
    EXPECT_EQ(p.log.traceNow(), "");
    return;
  }
  // Played: the lead, the run's periods, the stop's period and the linger.
  EXPECT_EQ(p.log.traceNow(), "RL" + std::string(kRunPeriods + 1 + 150, 'W'));
  const std::vector<std::int16_t> samples = p.log.samplesNow();
  EXPECT_EQ(samples.size(), lead + samplesUpTo(kRunPeriods + 1 + 150));
  EXPECT_EQ(firstSound(samples), lead);
  EXPECT_EQ(pastLastSound(samples), lead + samplesUpTo(kRunPeriods));
  EXPECT_TRUE(allSound(samples, lead, lead + samplesUpTo(kRunPeriods))) << "no gap";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Devices, PushedRun, ::testing::Values(
    DeviceCase{"LeadOf10ms", SinkFormat{.bufferFrames = 960, .leadSamples = 480}},
    DeviceCase{"LeadOf50ms", SinkFormat{.bufferFrames = 5312, .leadSamples = 2400}},
    DeviceCase{"NoDevice", std::nullopt}),
    [](const auto& c) { return std::string(c.param.name); });
// clang-format on

// A wake late by `late` at period 10 is seen at period 11's time, which is
// then made up at once: the schedule moves by what was left.
constexpr nanoseconds movedBy(nanoseconds late) {
  return late - (periodStart(11, 2048) - periodStart(10, 2048));
}

struct LateCase {
  const char* name;
  std::uint32_t lead;  // 0: no sound device
  nanoseconds late;
  bool newLeadThen;    // the write after the schedule moved had to restart the device
  nanoseconds behind;  // how far the run ends behind its schedule
};

class PushedLateWake : public ::testing::TestWithParam<LateCase> {};

// A late wake moves the rest of the run later instead of running the missed
// periods in a burst; the time is gained back a 32nd of a period a period,
// as far as the device's lead reaches, and not once the device has been
// given a new lead.
TEST_P(PushedLateWake, MovesTheScheduleAndTheLeadIsGainedBack) {
  const LateCase& c = GetParam();
  PushedRig p(c.lead == 0
                  ? std::nullopt
                  : std::optional<SinkFormat>({.bufferFrames = 960, .leadSamples = c.lead}));
  constexpr std::size_t kLate = 10;  // the sleep before period 10
  p.host->lateAt(static_cast<int>(kLate), c.late);
  p.log.afterLeadAt =
      c.newLeadThen ? static_cast<int>(kLate) + 3 : 0;  // the lead, then periods 0, 1, ...
  constexpr std::size_t kPeriods = 400;
  ToneRun run(*p.device, *p.host, kPeriods);
  p.device->startPeriodicTimer(2048, run);
  ASSERT_TRUE(p.host->waitIdle(1));
  ASSERT_EQ(run.calls.size(), kPeriods + 1);

  EXPECT_EQ(run.calls[kLate], DrivenHost::kStart + periodStart(kLate, 2048) + c.late);
  for (std::size_t k = kLate + 2; k < run.calls.size(); ++k) {
    ASSERT_GE(run.calls[k] - run.calls[k - 1], kPeriod - kPeriod / 32) << "call " << k;
  }
  EXPECT_EQ(run.calls.back(), DrivenHost::kStart + periodStart(kPeriods, 2048) + c.behind);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PushedLateWake, ::testing::Values(
    LateCase{"WithinTheLeadAllGainedBack", 480, 5ms, false, 0ns},
    LateCase{"BeyondTheLeadTheLeadGainedBack", 480, 15ms, false, movedBy(15ms) - 10ms},
    LateCase{"NoDeviceNothingGainedBack", 0, 5ms, false, movedBy(5ms)},
    LateCase{"AfterANewLeadNothingGainedBack", 480, 15ms, true, movedBy(15ms)}),
    [](const auto& c) { return std::string(c.param.name); });
// clang-format on

constexpr SinkFormat kDevice{.bufferFrames = 960, .leadSamples = 480};

// The dialogue stops the timer in the middle of a run: what the device holds
// is dropped, no period of the run is played after it, and a run started at
// once begins a stream of its own behind a new lead, on time from there.
TEST(PushedCut, DropsWhatTheDeviceHoldsAndTheNextRunBeginsAfresh) {
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "a new run at once" : "nothing after");
    PushedRig p(kDevice);
    p.host->holdAt(10);  // before period 10
    ToneRun first(*p.device, *p.host, kRunPeriods);
    p.device->startPeriodicTimer(2048, first);
    ASSERT_TRUE(p.host->waitHeld());
    p.device->holdOff();
    p.device->speakerOff();
    p.device->stopPeriodicTimer();
    ToneRun second(*p.device, *p.host, 5);
    if (again) p.device->startPeriodicTimer(2048, second);
    p.device->release();
    const Clock::time_point cutAt = p.host->now();
    p.host->resume();
    ASSERT_TRUE(p.host->waitIdle(1));

    EXPECT_EQ(first.calls.size(), 10U);
    const std::string played = "RL" + std::string(10, 'W') + "D";
    if (!again) {
      EXPECT_EQ(p.log.traceNow(), played);
      EXPECT_EQ(p.log.samplesNow().size(), 480 + samplesUpTo(10));
      continue;
    }
    EXPECT_EQ(p.log.traceNow(), played + "RL" + std::string(5 + 1 + 150, 'W'));
    ASSERT_EQ(second.calls.size(), 6U);
    expectEveryCallOnTime(second.calls, cutAt);
    const std::vector<std::int16_t> samples = p.log.samplesNow();
    const std::size_t secondStream = 480 + samplesUpTo(10);
    EXPECT_EQ(
        firstSound({samples.begin() + static_cast<std::ptrdiff_t>(secondStream), samples.end()}),
        480U)
        << "the second run behind a lead of its own";
  }
}

// A run that starts while the stream lingers after the one before joins it
// at its next period, with no new lead; one that starts after the stream
// went idle begins a new stream behind a new lead.
TEST(PushedNextRun, JoinsTheLingerOrBeginsAfreshOnceIdle) {
  for (const bool inLinger : {true, false}) {
    SCOPED_TRACE(inLinger ? "in the linger" : "after idle");
    PushedRig p(kDevice);
    constexpr std::size_t kSleepInLinger = kRunPeriods + 1 + 20;
    if (inLinger) p.host->holdAt(static_cast<int>(kSleepInLinger));
    ToneRun first(*p.device, *p.host, kRunPeriods);
    p.device->startPeriodicTimer(2048, first);
    ASSERT_TRUE(inLinger ? p.host->waitHeld() : p.host->waitIdle(1));
    ToneRun second(*p.device, *p.host, 8);
    const Clock::time_point startedAt = p.host->now();
    p.device->startPeriodicTimer(2048, second);
    if (inLinger) p.host->resume();
    ASSERT_TRUE(p.host->waitIdle(inLinger ? 1 : 2));

    const std::vector<std::int16_t> samples = p.log.samplesNow();
    ASSERT_EQ(second.calls.size(), 9U);
    if (inLinger) {
      EXPECT_EQ(p.log.traceNow(), "RL" + std::string(kSleepInLinger + 8 + 1 + 150, 'W'));
      EXPECT_EQ(second.calls[0], DrivenHost::kStart + periodStart(kSleepInLinger, 2048));
      const std::size_t joinsAt = 480 + samplesUpTo(kSleepInLinger);
      EXPECT_EQ(
          firstSound({samples.begin() + static_cast<std::ptrdiff_t>(480 + samplesUpTo(kRunPeriods)),
                      samples.end()}),
          joinsAt - 480 - samplesUpTo(kRunPeriods));
      EXPECT_TRUE(allSound(samples, joinsAt, 480 + samplesUpTo(kSleepInLinger + 8)));
    } else {
      const std::string played = "RL" + std::string(kRunPeriods + 1 + 150, 'W');
      EXPECT_EQ(p.log.traceNow(), played + "RL" + std::string(8 + 1 + 150, 'W'));
      EXPECT_EQ(second.calls[0], startedAt);
    }
  }
}

struct FailureCase {
  const char* name;
  bool restartFails;
  int failAt;  // the failing write; 0: none
};

class PushedFailure : public ::testing::TestWithParam<FailureCase> {};

// A device that fails is handed back at once; the run goes on, on time, as
// the silent timer's (no linger after it), and the device is not opened
// again for the next run.
TEST_P(PushedFailure, GivesTheDeviceUpAndTheRunGoesOnAsTheSilentTimers) {
  PushedRig p(kDevice);
  p.log.restartFails = GetParam().restartFails;
  p.log.failAt = GetParam().failAt;
  ToneRun run(*p.device, *p.host, kRunPeriods);
  p.device->startPeriodicTimer(2048, run);
  ASSERT_TRUE(p.host->waitIdle(1));

  ASSERT_EQ(run.calls.size(), kRunPeriods + 1);
  expectEveryCallOnTime(run.calls, DrivenHost::kStart);
  EXPECT_EQ(p.host->now(), DrivenHost::kStart + periodStart(kRunPeriods + 1, 2048))
      << "no linger without a device";
  const std::string trace = p.log.traceNow();
  EXPECT_EQ(trace.back(), 'X') << trace;
  EXPECT_FALSE(p.device->report().sound);
  EXPECT_TRUE(p.device->report().opened);

  ToneRun again(*p.device, *p.host, 3);
  p.device->startPeriodicTimer(2048, again);
  ASSERT_TRUE(p.host->waitIdle(2));
  EXPECT_EQ(again.calls.size(), 4U);
  EXPECT_EQ(p.log.traceNow(), trace) << "nothing more for the device";
  EXPECT_EQ(p.log.opens, 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PushedFailure, ::testing::Values(
    FailureCase{"AtTheStreamsStart", true, 0},
    FailureCase{"InTheMiddleOfTheRun", false, 12}),
    [](const auto& c) { return std::string(c.param.name); });
// clang-format on

// The close comes after the thread looked whether to end and before it went
// to sleep: the thread still ends, and the close does not wait for a wake
// that has been and gone.
TEST(ToneDeviceClose, EndsTheThreadWhenItComesBetweenItsLookAndItsSleep) {
  PushedRig p(std::nullopt);
  p.device->prepare();
  ASSERT_TRUE(p.host->waitIdle(1));
  p.host->stallNextArm();
  p.host->wake();  // round the loop once more, to the stalled ticket
  ASSERT_TRUE(p.host->waitArmStalled());
  p.device->close();
  EXPECT_FALSE(p.host->overslept());
}

// ---------------------------------------------------------------------------

// A device whose callback pulls, as the test calls it.
class PulledDevice final : public ToneDevice {
 public:
  explicit PulledDevice(std::unique_ptr<ToneHost> host) : ToneDevice(Pulled{}, std::move(host)) {}
  using ToneDevice::pullStarted;
  using ToneDevice::render;
  int wanted = 0;

 private:
  void deviceWanted() override { ++wanted; }
};

struct PulledRig {
  PulledRig() {
    auto driven = std::make_unique<DrivenHost>();
    host = driven.get();
    device = std::make_unique<PulledDevice>(std::move(driven));
  }
  // One callback of `size` samples; the next comes when the device has
  // played them, or at once when this one took longer.
  std::vector<std::int16_t> render(std::size_t size, std::size_t* quiet = nullptr) {
    const Clock::time_point start = host->now();
    std::vector<std::int16_t> out(size, 1);
    const std::size_t q = device->render(out);
    if (quiet != nullptr) *quiet = q;
    const Clock::time_point played = start + lasting(size);
    if (host->now() < played) host->advance(played - host->now());
    return out;
  }
  DrivenHost* host = nullptr;
  std::unique_ptr<PulledDevice> device;
};

class PulledRun : public ::testing::TestWithParam<std::size_t> {};

// Whatever the callback asks for at once, it gets the very samples a pushed
// device gets, up to where the stream goes idle; the periods' handler calls
// at the time base's pace, never all at once.
TEST_P(PulledRun, GetsThePushedStreamInBuffersOfAnySize) {
  PushedRig pushed(kDevice);
  ToneRun pushedRun(*pushed.device, *pushed.host, kRunPeriods);
  pushed.device->startPeriodicTimer(2048, pushedRun);
  ASSERT_TRUE(pushed.host->waitIdle(1));
  const std::vector<std::int16_t> expected = pushed.log.samplesNow();

  PulledRig p;
  ToneRun run(*p.device, *p.host, kRunPeriods);
  p.device->startPeriodicTimer(2048, run);
  EXPECT_EQ(p.device->wanted, 1) << "the callback's device is asked for";
  p.device->pullStarted(kDevice);
  std::vector<std::int16_t> played;
  std::size_t quiet = 0;
  while (quiet == 0 && played.size() < expected.size() + 10'000) {
    const std::vector<std::int16_t> buffer = p.render(GetParam(), &quiet);
    played.insert(played.end(), buffer.begin(), buffer.end());
  }
  ASSERT_GT(quiet, 0U) << "never idle";
  ASSERT_EQ(played.size() - quiet, expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
  EXPECT_TRUE(std::all_of(played.end() - static_cast<std::ptrdiff_t>(quiet), played.end(),
                          [](auto s) { return s == 0; }));

  // The pace may gain back no more than the lead.
  ASSERT_EQ(run.calls.size(), kRunPeriods + 1);
  EXPECT_GE(run.calls.back() - run.calls.front(),
            periodStart(kRunPeriods, 2048) - lasting(kDevice.leadSamples));
}

INSTANTIATE_TEST_SUITE_P(BufferSizes, PulledRun, ::testing::Values(512, 128, 100, 1, 8192),
                         [](const auto& c) { return std::to_string(c.param) + "Samples"; });

// The dialogue stops the timer between two callbacks: the next one hands
// over nothing of what was left of the cut tone, and a run started then
// begins behind a lead of its own.
TEST(PulledCut, HandsOverNothingOfTheCutToneAndTheNextRunBeginsAfresh) {
  PulledRig p;
  ToneRun first(*p.device, *p.host, kRunPeriods);
  p.device->startPeriodicTimer(2048, first);
  p.device->pullStarted(kDevice);
  for (int i = 0; i < 10; ++i) p.render(100);  // the lead, and the run's first periods
  const std::size_t callsBefore = first.calls.size();
  ASSERT_GT(callsBefore, 0U);
  p.device->holdOff();
  p.device->speakerOff();
  p.device->stopPeriodicTimer();
  p.device->release();

  std::size_t quiet = 0;
  const std::vector<std::int16_t> after = p.render(100, &quiet);
  EXPECT_EQ(quiet, 100U);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](auto s) { return s == 0; }));
  EXPECT_EQ(first.calls.size(), callsBefore);

  ToneRun second(*p.device, *p.host, 5);
  p.device->startPeriodicTimer(2048, second);
  std::vector<std::int16_t> played;
  for (int i = 0; i < 10; ++i) {
    const std::vector<std::int16_t> buffer = p.render(100);
    played.insert(played.end(), buffer.begin(), buffer.end());
  }
  EXPECT_EQ(firstSound(played), 480U);
}

}  // namespace
}  // namespace vornellumbrik::platform
