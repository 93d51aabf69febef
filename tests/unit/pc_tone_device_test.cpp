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
      if (timedSleeps_ == holdAt_ || (holdWhenAt_ && now_.load() >= holdWhenAt_->count())) {
        holdWhenAt_.reset();
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
      }
      return;
    }
    // A wake that came before this sleep (the handler's own stop, in the
    // step that went idle) ends it at once: the thread has not gone to
    // sleep, and goes round the loop to the sleep that counts.
    if (wakes_ == ticket) {
      ++idles_;
      lastIdleTicket_ = ticket;
    }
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
  // The thread stays in the first timed sleep that takes the clock to `at`
  // or past it, until resume().
  void holdWhenAt(Clock::time_point at) {
    std::lock_guard lock(mutex_);
    holdWhenAt_ = at.time_since_epoch();
  }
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
  // The wakes so far: a start's is among them once the start has returned.
  Ticket wakes() {
    std::lock_guard lock(mutex_);
    return wakes_;
  }
  // Until the thread has gone to sleep idle armed at wake `ticket` or after
  // it: it has looked at the stream since, and played what was started
  // before. (A count of idles is not enough after a first run: the first
  // start's wake may come late, once its thread has played the run and
  // gone idle, and send it round to a second idle of its own.)
  bool waitIdleAfter(Ticket ticket) {
    return waitFor([&] { return lastIdleTicket_ && *lastIdleTicket_ >= ticket; });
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
  std::optional<Ticket> lastIdleTicket_;
  int holdAt_ = 0;
  std::optional<nanoseconds> holdWhenAt_;
  bool held_ = false;
  bool stallArm_ = false;
  bool armStalled_ = false;
  bool overslept_ = false;
  std::map<int, nanoseconds> lateness_;
  std::vector<bool> pacings_;
};

// A call into a device that does not return until the test lets it (or
// kPatience has passed, so that a wrong loop does not hang the test).
class Hang {
 public:
  void enter() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, kPatience, [&] { return released_; });
  }
  bool waitEntered() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return entered_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

// What a sink was asked, one letter an event: R restart, L the lead, W a
// period, D drop, F a failed write, X handed back; and every sample written.
// Shared with the sinks, which a device's thread may keep past the test's
// end when it hangs.
struct SinkLog {
  std::mutex mutex;
  std::string trace;
  std::vector<std::int16_t> samples;
  int opens = 0;
  int writes = 0;             // lead and periods, counted from 1
  int failAt = 0;             // this write fails
  int afterLeadAt = 0;        // this write needed a restart behind a new lead
  bool restartFails = false;  // the first restart fails
  // The call that hangs: O the open, R the first restart, W the write
  // `hangAt`, X the hand-back; 0: none.
  char hangs = 0;
  int hangAt = 0;
  Hang hang;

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
  RecordingSink(std::shared_ptr<SinkLog> log, SinkFormat format)
      : log_(std::move(log)), format_(format) {}
  ~RecordingSink() override {
    note('X');
    hangIf('X');
  }

  SinkFormat format() const override { return format_; }
  bool restart() override {
    note('R');
    hangIf('R');
    std::lock_guard lock(log_->mutex);
    return !std::exchange(log_->restartFails, false);
  }
  void drop() override { note('D'); }
  Written write(std::span<const std::int16_t> samples, bool lead) override {
    std::unique_lock lock(log_->mutex);
    if (++log_->writes == log_->failAt) {
      log_->trace += 'F';
      return Written::failed;
    }
    log_->trace += lead ? 'L' : 'W';
    log_->samples.insert(log_->samples.end(), samples.begin(), samples.end());
    const bool afterLead = log_->writes == log_->afterLeadAt;
    if (log_->hangs == 'W' && log_->writes == log_->hangAt) {
      lock.unlock();
      log_->hang.enter();
    }
    return afterLead ? Written::afterLead : Written::all;
  }

 private:
  void note(char event) {
    std::lock_guard lock(log_->mutex);
    log_->trace += event;
  }
  // Hangs once, in the call named.
  void hangIf(char call) {
    std::unique_lock lock(log_->mutex);
    if (log_->hangs != call) return;
    log_->hangs = 0;
    lock.unlock();
    log_->hang.enter();
  }
  std::shared_ptr<SinkLog> log_;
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

// A patience that no test outlasts but those of a device that hangs: the
// host's time is the test's, but the watch's is real, and on a loaded
// machine a thread may wait a quarter of a second for a processor.
constexpr TonePatience kLongPatience{.open = 60s, .call = 60s};

// The device, pushing into a recording sink of `format`, or into none.
struct PushedRig {
  explicit PushedRig(std::optional<SinkFormat> format, TonePatience patience = kLongPatience) {
    auto driven = std::make_unique<DrivenHost>();
    host = driven.get();
    SinkOpener opener;
    if (format) {
      opener = [log = log, f = *format](const SinkRequest&) -> std::unique_ptr<PushSink> {
        std::unique_lock lock(log->mutex);
        ++log->opens;
        if (log->hangs == 'O') {
          log->hangs = 0;
          lock.unlock();
          log->hang.enter();
        }
        return std::make_unique<RecordingSink>(log, f);
      };
    }
    device = std::make_unique<ToneDevice>(std::move(opener), std::move(driven), patience);
  }
  ~PushedRig() { device->close(); }

  std::shared_ptr<SinkLog> log = std::make_shared<SinkLog>();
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
    EXPECT_EQ(p.log->traceNow(), "");
    return;
  }
  // Played: the lead, the run's periods, the stop's period and the linger.
  EXPECT_EQ(p.log->traceNow(), "RL" + std::string(kRunPeriods + 1 + 150, 'W'));
  const std::vector<std::int16_t> samples = p.log->samplesNow();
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
// periods in a burst; the time is gained back an eighth of a period a period,
// as far as the device's lead reaches, and not once the device has been
// given a new lead.
TEST_P(PushedLateWake, MovesTheScheduleAndTheLeadIsGainedBack) {
  const LateCase& c = GetParam();
  PushedRig p(c.lead == 0
                  ? std::nullopt
                  : std::optional<SinkFormat>({.bufferFrames = 960, .leadSamples = c.lead}));
  constexpr std::size_t kLate = 10;  // the sleep before period 10
  p.host->lateAt(static_cast<int>(kLate), c.late);
  p.log->afterLeadAt =
      c.newLeadThen ? static_cast<int>(kLate) + 3 : 0;  // the lead, then periods 0, 1, ...
  constexpr std::size_t kPeriods = 400;
  ToneRun run(*p.device, *p.host, kPeriods);
  p.device->startPeriodicTimer(2048, run);
  ASSERT_TRUE(p.host->waitIdle(1));
  ASSERT_EQ(run.calls.size(), kPeriods + 1);

  EXPECT_EQ(run.calls[kLate], DrivenHost::kStart + periodStart(kLate, 2048) + c.late);
  for (std::size_t k = kLate + 2; k < run.calls.size(); ++k) {
    ASSERT_GE(run.calls[k] - run.calls[k - 1], kPeriod - kPeriod / 8) << "call " << k;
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
      EXPECT_EQ(p.log->traceNow(), played);
      EXPECT_EQ(p.log->samplesNow().size(), 480 + samplesUpTo(10));
      continue;
    }
    EXPECT_EQ(p.log->traceNow(), played + "RL" + std::string(5 + 1 + 150, 'W'));
    ASSERT_EQ(second.calls.size(), 6U);
    expectEveryCallOnTime(second.calls, cutAt);
    const std::vector<std::int16_t> samples = p.log->samplesNow();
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
    ASSERT_TRUE(p.host->waitIdleAfter(p.host->wakes()));

    const std::vector<std::int16_t> samples = p.log->samplesNow();
    ASSERT_EQ(second.calls.size(), 9U);
    if (inLinger) {
      EXPECT_EQ(p.log->traceNow(), "RL" + std::string(kSleepInLinger + 8 + 1 + 150, 'W'));
      EXPECT_EQ(second.calls[0], DrivenHost::kStart + periodStart(kSleepInLinger, 2048));
      const std::size_t joinsAt = 480 + samplesUpTo(kSleepInLinger);
      EXPECT_EQ(
          firstSound({samples.begin() + static_cast<std::ptrdiff_t>(480 + samplesUpTo(kRunPeriods)),
                      samples.end()}),
          joinsAt - 480 - samplesUpTo(kRunPeriods));
      EXPECT_TRUE(allSound(samples, joinsAt, 480 + samplesUpTo(kSleepInLinger + 8)));
    } else {
      const std::string played = "RL" + std::string(kRunPeriods + 1 + 150, 'W');
      EXPECT_EQ(p.log->traceNow(), played + "RL" + std::string(8 + 1 + 150, 'W'));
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
  p.log->restartFails = GetParam().restartFails;
  p.log->failAt = GetParam().failAt;
  ToneRun run(*p.device, *p.host, kRunPeriods);
  p.device->startPeriodicTimer(2048, run);
  ASSERT_TRUE(p.host->waitIdle(1));

  ASSERT_EQ(run.calls.size(), kRunPeriods + 1);
  expectEveryCallOnTime(run.calls, DrivenHost::kStart);
  EXPECT_EQ(p.host->now(), DrivenHost::kStart + periodStart(kRunPeriods + 1, 2048))
      << "no linger without a device";
  const std::string trace = p.log->traceNow();
  EXPECT_EQ(trace.back(), 'X') << trace;
  EXPECT_FALSE(p.device->report().sound);
  EXPECT_TRUE(p.device->report().opened);

  ToneRun again(*p.device, *p.host, 3);
  p.device->startPeriodicTimer(2048, again);
  ASSERT_TRUE(p.host->waitIdleAfter(p.host->wakes()));
  EXPECT_EQ(again.calls.size(), 4U);
  EXPECT_EQ(p.log->traceNow(), trace) << "nothing more for the device";
  EXPECT_EQ(p.log->opens, 1);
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

// A device with a lead of 40 ms that can do without 30 ms of it.
constexpr SinkFormat kHolding{.bufferFrames = 4800, .leadSamples = 1920, .holdSamples = 1440};
constexpr std::size_t kFirstRun = 40;  // periods; the handler's call after them ends the run
constexpr std::size_t kNextRun = 300;

struct LateToneCase {
  const char* name;
  std::size_t late;     // the next run starts this many periods after the first ended
  std::size_t joinsAt;  // the period of the stream it takes the place of
  bool eaten;           // the first run's device was late by more than the lead meanwhile
};

class PushedLateTone : public ::testing::TestWithParam<LateToneCase> {};

// The dialogue comes late with its next tone: the run before has ended in the
// period the handler found nothing to play in. The silence after it is held
// back as long as the device can wait for it, and the late run takes its
// place: it joins the run before without a gap and without a new lead, as
// it would have had it come in time. What the device's lead lost to it is
// gained back, so that the run ends on the schedule it would have had. Once
// the silence has had to go to the device, the run begins after what went.
TEST_P(PushedLateTone, TakesThePlaceOfTheSilenceHeldBack) {
  const LateToneCase& c = GetParam();
  PushedRig p(kHolding);
  if (c.eaten) {
    p.host->lateAt(5, 100ms);  // the device's thread 100 ms late at period 5
    // Nothing is held back; the late wake left period 6 no sleep of its own,
    // so that sleep k comes before period k + 1 from then on.
    p.host->holdAt(static_cast<int>(kFirstRun + c.late - 1));
  } else {
    p.host->holdWhenAt(DrivenHost::kStart + periodStart(kFirstRun + c.late, 2048));
  }
  ToneRun first(*p.device, *p.host, kFirstRun);
  p.device->startPeriodicTimer(2048, first);
  ASSERT_TRUE(p.host->waitHeld());
  ASSERT_EQ(first.calls.size(), kFirstRun + 1) << "the first run has ended";
  const Clock::time_point lateAt = p.host->now();
  if (!c.eaten) {
    EXPECT_EQ(lateAt, DrivenHost::kStart + periodStart(kFirstRun + c.late, 2048));
  }
  ToneRun second(*p.device, *p.host, kNextRun);
  p.device->startPeriodicTimer(2048, second);
  p.host->resume();
  ASSERT_TRUE(p.host->waitIdle(1));

  const std::string trace = p.log->traceNow();
  EXPECT_EQ(trace.find('R', 1), std::string::npos) << "no new lead: " << trace;
  const std::vector<std::int16_t> samples = p.log->samplesNow();
  const std::size_t lead = kHolding.leadSamples;
  EXPECT_TRUE(allSound(samples, lead, lead + samplesUpTo(kFirstRun)));
  EXPECT_EQ(
      firstSound({samples.begin() + static_cast<std::ptrdiff_t>(lead + samplesUpTo(kFirstRun)),
                  samples.end()}),
      samplesUpTo(c.joinsAt) - samplesUpTo(kFirstRun))
      << "the silence between the runs";
  EXPECT_TRUE(
      allSound(samples, lead + samplesUpTo(c.joinsAt), lead + samplesUpTo(c.joinsAt + kNextRun)));
  EXPECT_EQ(pastLastSound(samples), lead + samplesUpTo(c.joinsAt + kNextRun));

  // The dialogue's own pace: the late run's first call when it came, never
  // two calls closer than the gain-back allows, the last on the schedule of
  // the period it joined at.
  ASSERT_EQ(second.calls.size(), kNextRun + 1);
  EXPECT_EQ(second.calls.front(), lateAt);
  for (std::size_t k = 1; k < second.calls.size(); ++k) {
    ASSERT_GE(second.calls[k] - second.calls[k - 1], kPeriod - kPeriod / 8) << "call " << k;
  }
  if (!c.eaten) {
    EXPECT_EQ(second.calls.back(), DrivenHost::kStart + periodStart(c.joinsAt + kNextRun, 2048));
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PushedLateTone, ::testing::Values(
    // 1 and 17 periods late: within the 30 ms the silence may wait.
    LateToneCase{"APeriodLate", 1, kFirstRun, false},
    LateToneCase{"SeventeenPeriodsLate", 17, kFirstRun, false},
    // 25 periods (42.9 ms) late: the 8 periods whose 30 ms had passed went.
    LateToneCase{"BeyondTheHold", 25, kFirstRun + 8, false},
    // The device's lead is all but gone: nothing can wait, a period's gap.
    LateToneCase{"LeadEatenByALateWake", 1, kFirstRun + 1, true}),
    [](const auto& c) { return std::string(c.param.name); });
// clang-format on

// A run that starts after the linger is over begins a stream of its own, and
// the silence held at the linger's end goes out first: every sample a device
// without a hold would have had, and no more.
TEST(PushedHold, TheLingerPlaysOutWhole) {
  PushedRig p(kHolding);
  ToneRun first(*p.device, *p.host, kFirstRun);
  p.device->startPeriodicTimer(2048, first);
  ASSERT_TRUE(p.host->waitIdle(1));
  EXPECT_EQ(p.host->now(), DrivenHost::kStart + periodStart(kFirstRun + 1 + 150, 2048));
  EXPECT_EQ(p.log->traceNow(), "RL" + std::string(kFirstRun + 1 + 150, 'W'));
  EXPECT_EQ(p.log->samplesNow().size(), 1920 + samplesUpTo(kFirstRun + 1 + 150));
}

// ---------------------------------------------------------------------------

constexpr TonePatience kQuickPatience{.open = 60ms, .call = 40ms};

struct HangCase {
  const char* name;
  char call;   // see SinkLog::hangs
  int hangAt;  // the write, for W
  const char* traceAtHang;
};

class PushedHang : public ::testing::TestWithParam<HangCase> {};

// The device stops returning: its thread is left in it, and the watch runs
// the silent timer from where the thread left the stream, every call of the
// run at its time. Nothing more goes to the device; the close does not wait
// for it; once the call returns, the thread hands the device back and ends.
TEST_P(PushedHang, TheWatchRunsTheSilentTimerAndTheCloseDoesNotWait) {
  const HangCase& c = GetParam();
  PushedRig p(kDevice, kQuickPatience);
  p.log->hangs = c.call;
  p.log->hangAt = c.hangAt;
  ToneRun run(*p.device, *p.host, kRunPeriods);
  p.device->startPeriodicTimer(2048, run);
  ASSERT_TRUE(p.log->hang.waitEntered());
  ASSERT_TRUE(p.host->waitIdle(1));

  ASSERT_EQ(run.calls.size(), kRunPeriods + 1);
  expectEveryCallOnTime(run.calls, DrivenHost::kStart);
  const ToneDeviceReport report = p.device->report();
  EXPECT_TRUE(report.opened);
  EXPECT_FALSE(report.sound);
  EXPECT_TRUE(report.givenUp);

  ToneRun again(*p.device, *p.host, 3);
  p.device->startPeriodicTimer(2048, again);
  ASSERT_TRUE(p.host->waitIdleAfter(p.host->wakes()));
  EXPECT_EQ(again.calls.size(), 4U);
  EXPECT_EQ(p.log->traceNow(), c.traceAtHang) << "nothing more for the device";

  const Clock::time_point closing = Clock::now();
  p.device->close();
  EXPECT_LT(Clock::now() - closing, 1s);
  p.log->hang.release();
  const Clock::time_point deadline = Clock::now() + kPatience;
  while (p.log->traceNow().back() != 'X' && Clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(p.log->traceNow(), std::string(c.traceAtHang) + "X") << "handed back once it returns";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calls, PushedHang, ::testing::Values(
    HangCase{"InTheOpen", 'O', 0, ""},
    HangCase{"InTheRestart", 'R', 0, "R"},
    HangCase{"InAWrite", 'W', 12, "RL" "WWWWWWWWWWW"}),
    [](const auto& c) { return std::string(c.param.name); });
// clang-format on

// The device hangs as it is handed back at the end: the close waits for it
// no longer than the patience of a call.
TEST(PushedHangAtTheEnd, TheCloseWaitsNoLongerThanItsPatience) {
  PushedRig p(kDevice, kQuickPatience);
  ToneRun run(*p.device, *p.host, 5);
  p.device->startPeriodicTimer(2048, run);
  ASSERT_TRUE(p.host->waitIdle(1));
  p.log->hangs = 'X';
  const Clock::time_point closing = Clock::now();
  p.device->close();
  const auto took = Clock::now() - closing;
  EXPECT_TRUE(p.log->hang.waitEntered());
  EXPECT_GE(took, kQuickPatience.call);
  EXPECT_LT(took, 2s);
  p.log->hang.release();
}

// ---------------------------------------------------------------------------

// A device whose callback pulls, as the test calls it.
class PulledDevice final : public ToneDevice {
 public:
  PulledDevice(std::unique_ptr<ToneHost> host, TonePatience patience)
      : ToneDevice(Pulled{}, std::move(host), patience) {}
  using ToneDevice::pullStarted;
  using ToneDevice::render;
  int wanted = 0;
  std::atomic<int> givenUps{0};

 private:
  void deviceWanted() override { ++wanted; }
  void deviceGivenUp() override { ++givenUps; }
};

struct PulledRig {
  explicit PulledRig(TonePatience patience = kLongPatience) {
    auto driven = std::make_unique<DrivenHost>();
    host = driven.get();
    device = std::make_unique<PulledDevice>(std::move(driven), patience);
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
  const std::vector<std::int16_t> expected = pushed.log->samplesNow();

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

// A pulled device that never begins to ask for samples while a tone waits,
// or stops asking (its thread caught in the device): the watch gives it up
// and runs the silent timer from where the callback left the stream, no
// faster than the time base. A callback that comes after gets silence and
// moves nothing, and the device cannot be started again.
TEST(PulledHang, TheWatchRunsTheSilentTimerInItsPlace) {
  for (const bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "stops asking" : "never opens");
    PulledRig p(kQuickPatience);
    ToneRun run(*p.device, *p.host, kRunPeriods);
    p.device->startPeriodicTimer(2048, run);
    std::size_t before = 1;
    if (opened) {
      ASSERT_TRUE(p.device->pullStarted(kDevice));
      for (int i = 0; i < 10; ++i) p.render(100);
      before = run.calls.size();
      ASSERT_GT(before, 1U);
    }
    ASSERT_TRUE(p.host->waitIdle(1)) << "the silent timer, idle after the run";
    ASSERT_EQ(run.calls.size(), kRunPeriods + 1);
    // The watch's first period is due when the callback's last buffer was
    // played, which may be up to half a period after that buffer's period.
    for (std::size_t k = before + 1; k < run.calls.size(); ++k) {
      ASSERT_GE(run.calls[k] - run.calls[k - 1], kPeriod / 2 - kPeriod / 8) << "call " << k;
    }
    EXPECT_GE(run.calls.back() - run.calls[before],
              periodStart(kRunPeriods - before, 2048) - lasting(kDevice.leadSamples));
    EXPECT_EQ(p.device->givenUps.load(), 1);
    EXPECT_TRUE(p.device->report().givenUp);
    EXPECT_FALSE(p.device->report().sound);

    std::size_t quiet = 0;
    const std::vector<std::int16_t> late = p.render(100, &quiet);
    EXPECT_EQ(quiet, 100U);
    EXPECT_TRUE(std::all_of(late.begin(), late.end(), [](auto x) { return x == 0; }));
    EXPECT_EQ(run.calls.size(), kRunPeriods + 1);
    EXPECT_FALSE(p.device->pullStarted(kDevice)) << "given up for good";
  }
}

// The dialogue's late tone through a callback that asks for a buffer at
// once: the silence held back while the callback waits in its buffer is
// replaced, and the two runs join without a gap.
TEST(PulledLateTone, JoinsTheRunBeforeWithoutAGap) {
  PulledRig p;
  ToneRun first(*p.device, *p.host, kFirstRun);
  p.device->startPeriodicTimer(2048, first);
  p.host->holdWhenAt(DrivenHost::kStart + lasting(kHolding.leadSamples) +
                     periodStart(kFirstRun + 5, 2048));
  ASSERT_TRUE(p.device->pullStarted(kHolding));
  std::vector<std::int16_t> played;
  std::thread callback([&] {
    std::size_t quiet = 0;
    while (quiet == 0 && played.size() < 100'000) {
      const std::vector<std::int16_t> buffer = p.render(512, &quiet);
      played.insert(played.end(), buffer.begin(), buffer.end());
    }
  });
  ASSERT_TRUE(p.host->waitHeld());
  ASSERT_EQ(first.calls.size(), kFirstRun + 1);
  ToneRun second(*p.device, *p.host, kNextRun);
  p.device->startPeriodicTimer(2048, second);
  p.host->resume();
  callback.join();

  const std::size_t lead = kHolding.leadSamples;
  EXPECT_EQ(firstSound(played), lead);
  EXPECT_TRUE(allSound(played, lead, lead + samplesUpTo(kFirstRun + kNextRun))) << "no gap";
  EXPECT_EQ(pastLastSound(played), lead + samplesUpTo(kFirstRun + kNextRun));
  EXPECT_EQ(second.calls.size(), kNextRun + 1);
}

}  // namespace
}  // namespace vornellumbrik::platform
