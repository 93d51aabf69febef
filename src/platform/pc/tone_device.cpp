// The tone device: the thread that drives the stream into a pushed device
// or none, the callback's side of a device that pulls, the watch over both,
// and the report.
#include "platform/pc/tone_device.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vornellumbrik::platform {
namespace {

using Step = ToneStream::Step;
using Steady = std::chrono::steady_clock;

std::int64_t nanosecondsOf(Steady::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// Never 0, which means no call under way.
std::int64_t steadyNow() {
  return std::max<std::int64_t>(1, nanosecondsOf(Steady::now().time_since_epoch()));
}

// The call under way in a hold has outlasted its patience and the device has
// been given up: the thread in it ends when it returns.
constexpr std::int64_t kGivenUp = -1;

}  // namespace

// What a pushed device's thread shares with the tone device. The thread
// keeps a reference of its own, so that should the device be given up while
// the thread is in a call into it, what the call returns to is still there,
// whether the tone device is or not.
struct ToneDevice::Hold {
  explicit Hold(SinkOpener opener) : open(std::move(opener)) {}

  const SinkOpener open;
  std::unique_ptr<PushSink> sink;
  // What a write hands over: the stream's own samples are the next thread's
  // once the device is given up.
  std::vector<std::int16_t> samples;
  std::atomic<bool> closing{false};
  // When the call into the device under way began (steady nanoseconds); 0:
  // none; kGivenUp: see above.
  std::atomic<std::int64_t> callSince{0};
  std::atomic<bool> opening{false};
  // The thread has handed the device back and touches nothing more.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
};

template <typename Call>
bool ToneDevice::callDevice(Hold& hold, Call call) {
  std::int64_t since = steadyNow();
  hold.callSince.store(since, std::memory_order_seq_cst);
  call();
  return hold.callSince.compare_exchange_strong(since, 0, std::memory_order_seq_cst);
}

ToneDevice::ToneDevice(SinkOpener openSink, std::unique_ptr<ToneHost> host, TonePatience patience)
    : ToneClock(kToneSampleRate),
      openSink_(std::move(openSink)),
      pulled_(false),
      host_(std::move(host)),
      patience_(patience),
      stream_(*this) {}

ToneDevice::ToneDevice(Pulled, std::unique_ptr<ToneHost> host, TonePatience patience)
    : ToneClock(kToneSampleRate),
      pulled_(true),
      host_(std::move(host)),
      patience_(patience),
      stream_(*this) {}

ToneDevice::~ToneDevice() {
  ToneDevice::close();
}

void ToneDevice::prepare() {
  if (!pulled_) startThreads();
}

void ToneDevice::close() {
  {
    // No thread starts once this is set.
    std::lock_guard lock(startMutex_);
    if (quit_.exchange(true, std::memory_order_seq_cst)) return;
  }
  if (hold_) hold_->closing.store(true, std::memory_order_seq_cst);
  host_->wake();
  {
    std::lock_guard lock(watchMutex_);
    watchWake_.notify_all();
  }
  // The watch never waits for a device.
  if (watch_.joinable()) watch_.join();
  endPushedThread();
}

// The device's thread ends once it has handed the device back, unless a call
// into the device keeps it past its patience: then it is left to end when
// the call returns, if ever.
void ToneDevice::endPushedThread() {
  std::thread thread;
  {
    std::lock_guard lock(startMutex_);
    thread = std::move(thread_);
  }
  if (!thread.joinable()) return;
  if (!hold_) {
    thread.join();
    return;
  }
  const auto patience = std::chrono::nanoseconds(patience_.call).count();
  std::unique_lock lock(hold_->mutex);
  while (!hold_->done) {
    std::int64_t since = hold_->callSince.load(std::memory_order_seq_cst);
    if (since == kGivenUp || (since > 0 && steadyNow() - since >= patience &&
                              hold_->callSince.compare_exchange_strong(since, kGivenUp))) {
      thread.detach();
      return;
    }
    hold_->ended.wait_for(lock, patience_.call / 8);
  }
  lock.unlock();
  thread.join();
}

ToneDeviceReport ToneDevice::report() const {
  ToneDeviceReport r;
  r.opened = opened_.load(std::memory_order_acquire);
  r.sound = sound_.load(std::memory_order_relaxed);
  r.givenUp = givenUp_.load(std::memory_order_relaxed);
  r.sampleRate = kToneSampleRate;
  r.bufferFrames = r.opened && r.sound ? bufferFrames_.load(std::memory_order_relaxed) : 0;
  r.leadFrames = r.opened && r.sound ? leadFrames_.load(std::memory_order_relaxed) : 0;
  r.startLatency = std::chrono::nanoseconds(startLatency_.load(std::memory_order_relaxed));
  r.startHandedOverAt = std::chrono::steady_clock::time_point(
      std::chrono::nanoseconds(handedOverAt_.load(std::memory_order_relaxed)));
  return r;
}

void ToneDevice::wakeDevice() {
  if (pulled_) {
    if (!pullOver_.load(std::memory_order_seq_cst)) deviceWanted();
    // The watch from the first run on.
    if (!started_.load(std::memory_order_acquire) && runWaiting()) startThreads();
    host_->wake();
    wakeWatch();
    return;
  }
  if (started_.load(std::memory_order_acquire)) {
    host_->wake();
    return;
  }
  // Only a run to play starts the thread: a stop or a release with no tone
  // about wants nothing of it.
  if (!runWaiting()) return;
  startThreads();
  host_->wake();
}

void ToneDevice::wakeWatch() {
  if (!watchAsleep_.load(std::memory_order_seq_cst)) return;
  std::lock_guard lock(watchMutex_);
  watchWake_.notify_all();
}

void ToneDevice::startThreads() {
  std::lock_guard lock(startMutex_);
  if (started_.load(std::memory_order_relaxed) || quit_.load(std::memory_order_seq_cst)) return;
  if (pulled_) {
    watch_ = host_->startThread([this] { runWatch(); }, ToneHost::Duty::watching);
  } else if (openSink_) {
    hold_ = std::make_shared<Hold>(openSink_);
    // The thread's own reference to the hold: see Hold.
    thread_ = host_->startThread(
        [this, hold = hold_] {
          // Given up while in a call: the device handed back now that it
          // has returned.
          if (!runPushed(hold)) hold->sink.reset();
        },
        ToneHost::Duty::timing);
    watch_ = host_->startThread([this] { runWatch(); }, ToneHost::Duty::watching);
  } else {
    thread_ = host_->startThread(
        [this] {
          stream_.reshape(ToneStream::silent());
          opened_.store(true, std::memory_order_release);
          runLoop(nullptr);
          pace(false);
        },
        ToneHost::Duty::timing);
  }
  started_.store(true, std::memory_order_release);
}

// A pushed device's thread: the device opened, the loop, the device handed
// back. Wherever a call into the device returns to find the device given up,
// it returns false at once, touching nothing but the hold.
bool ToneDevice::runPushed(const std::shared_ptr<Hold>& hold) {
  markBusy(true);
  const SinkRequest request{
      .sampleRate = kToneSampleRate, .longestPeriod = longestPeriod(), .closing = &hold->closing};
  hold->samples.reserve(std::max<std::size_t>(request.longestPeriod, 4 * kToneLeadSamples));
  std::unique_ptr<PushSink> sink;
  hold->opening.store(true, std::memory_order_seq_cst);
  if (!callDevice(*hold, [&] { sink = hold->open(request); })) return false;
  hold->opening.store(false, std::memory_order_seq_cst);
  hold->sink = std::move(sink);
  if (hold->sink) {
    noteFormat(hold->sink->format());
  } else {
    stream_.reshape(ToneStream::silent());
    // No device: nothing to watch.
    {
      std::lock_guard lock(watchMutex_);
      nothingToWatch_.store(true, std::memory_order_seq_cst);
    }
    watchWake_.notify_all();
  }
  sound_.store(hold->sink != nullptr, std::memory_order_relaxed);
  opened_.store(true, std::memory_order_release);
  if (!runLoop(hold->sink ? hold : std::shared_ptr<Hold>())) return false;
  pace(false);
  if (hold->sink && !callDevice(*hold, [&] { hold->sink.reset(); })) return false;
  {
    std::lock_guard lock(hold->mutex);
    hold->done = true;
  }
  hold->ended.notify_all();
  return true;
}

// Step after step of the stream, the samples handed to the device in `hold`
// (or to nobody) and the sleeps in between. False when a call returned to
// find the device given up.
bool ToneDevice::runLoop(std::shared_ptr<Hold> hold) {
  for (;;) {
    // The ticket before the look at the close and the stream: a close or a
    // start after the look ends the sleep that follows.
    const ToneHost::Ticket ticket = host_->arm();
    if (quit_.load(std::memory_order_seq_cst)) return true;
    const Step step = stream_.next(host_->now());
    bool lost = false;
    switch (step.kind) {
      case Step::Kind::idle:
        pace(false);
        markBusy(false);
        host_->sleep(ticket, std::nullopt);
        break;
      case Step::Kind::wait:
        host_->sleep(ticket, step.until);
        break;
      case Step::Kind::drop:
        pace(false);
        if (hold && !callDevice(*hold, [&] { hold->sink->drop(); })) return false;
        break;
      case Step::Kind::begin: {
        pace(true);
        markBusy(true);
        bool restarted = true;
        if (hold && !callDevice(*hold, [&] { restarted = hold->sink->restart(); })) return false;
        lost = !restarted;
        if (!lost && !handOver(hold, step.samples, true, lost)) return false;
        break;
      }
      case Step::Kind::play:
        if (!handOver(hold, step.samples, false, lost)) return false;
        if (step.begun) noteHandedOver();
        break;
    }
    if (lost) {
      // The device failed: handed back, and the stream goes on as the
      // silent timer's.
      if (!callDevice(*hold, [&] { hold->sink.reset(); })) return false;
      hold = nullptr;
      sound_.store(false, std::memory_order_relaxed);
      stream_.reshape(ToneStream::silent());
    }
  }
}

// Sets `lost` when the device failed; false when the device was given up.
bool ToneDevice::handOver(const std::shared_ptr<Hold>& hold, std::span<const std::int16_t> samples,
                          bool lead, bool& lost) {
  if (!hold) return true;
  hold->samples.assign(samples.begin(), samples.end());
  PushSink::Written written = PushSink::Written::all;
  if (!callDevice(*hold, [&] { written = hold->sink->write(hold->samples, lead); })) return false;
  switch (written) {
    case PushSink::Written::all:
      break;
    case PushSink::Written::afterLead:
      stream_.leadRestored();
      break;
    case PushSink::Written::failed:
      lost = true;
      break;
  }
  return true;
}

void ToneDevice::pace(bool on) {
  if (on != pacing_) host_->pacing(pacing_ = on);
}

void ToneDevice::markBusy(bool busy) {
  if (busy_.exchange(busy, std::memory_order_seq_cst) == busy || !busy) return;
  wakeWatch();
}

// The watch, in real time whatever clock paces the stream: asleep while
// nothing is expected of the device; while something is, it looks a few
// times a patience whether the device keeps it waiting too long.
void ToneDevice::runWatch() {
  const auto slice = std::max(patience_.call / 4, std::chrono::milliseconds(1));
  std::uint64_t rendersSeen = renders_.load(std::memory_order_relaxed);
  bool openSeen = false;
  bool expected = false;
  Steady::time_point progressAt = Steady::now();
  std::unique_lock lock(watchMutex_);
  for (;;) {
    if (quit_.load(std::memory_order_seq_cst) || nothingToWatch_.load(std::memory_order_seq_cst)) {
      return;
    }
    if (pulled_ && silentWanted_.load(std::memory_order_seq_cst)) {
      lock.unlock();
      takeOverPulled(false);
      return;
    }
    const Steady::time_point now = Steady::now();
    bool expect = false;
    if (pulled_) {
      // A pulled device is expected to ask for samples while a run waits:
      // the first time within the patience to open, then within the
      // patience of a call of each other.
      expect = runWaiting();
      const bool open = pullOpen_.load(std::memory_order_seq_cst);
      const std::uint64_t renders = renders_.load(std::memory_order_relaxed);
      if (!expect || !expected || renders != rendersSeen || open != openSeen) progressAt = now;
      rendersSeen = renders;
      openSeen = open;
      expected = expect;
      if (expect && now - progressAt >= (open ? patience_.call : patience_.open)) {
        lock.unlock();
        takeOverPulled(true);
        return;
      }
    } else {
      expect = busy_.load(std::memory_order_seq_cst);
      if (pushedHangs()) {
        lock.unlock();
        takeOverPushed();
        return;
      }
    }
    if (expect) {
      watchWake_.wait_for(lock, slice);
      continue;
    }
    watchAsleep_.store(true, std::memory_order_seq_cst);
    watchWake_.wait(lock, [&] {
      return quit_.load(std::memory_order_seq_cst) ||
             nothingToWatch_.load(std::memory_order_seq_cst) ||
             (pulled_ ? runWaiting() || silentWanted_.load(std::memory_order_seq_cst)
                      : busy_.load(std::memory_order_seq_cst));
    });
    watchAsleep_.store(false, std::memory_order_seq_cst);
  }
}

// Whether the call into the pushed device under way has outlasted its
// patience; if so, the device is given up from now on.
bool ToneDevice::pushedHangs() {
  Hold& hold = *hold_;
  std::int64_t since = hold.callSince.load(std::memory_order_seq_cst);
  if (since <= 0) return false;
  const std::chrono::milliseconds patience =
      hold.opening.load(std::memory_order_seq_cst) ? patience_.open : patience_.call;
  return steadyNow() - since >= std::chrono::nanoseconds(patience).count() &&
         hold.callSince.compare_exchange_strong(since, kGivenUp, std::memory_order_seq_cst);
}

// The pushed device's thread is caught in the device: it is left to it, and
// the watch runs the silent timer from where the thread left the stream.
void ToneDevice::takeOverPushed() {
  {
    std::lock_guard lock(startMutex_);
    if (thread_.joinable()) thread_.detach();
  }
  givenUp_.store(true, std::memory_order_relaxed);
  sound_.store(false, std::memory_order_relaxed);
  stream_.reshape(ToneStream::silent());
  opened_.store(true, std::memory_order_release);
  runLoop(nullptr);
  pace(false);
}

// The silent timer in a pulled device's place: because it hangs, or because
// there is none. A render under way ends within a period; none drives the
// stream after it.
void ToneDevice::takeOverPulled(bool hung) {
  {
    std::lock_guard lock(pullMutex_);
    pullOver_.store(true, std::memory_order_seq_cst);
  }
  while (rendering_.load(std::memory_order_seq_cst)) std::this_thread::yield();
  pending_ = {};
  leadPending_ = false;
  sound_.store(false, std::memory_order_relaxed);
  stream_.reshape(ToneStream::silent());
  opened_.store(true, std::memory_order_release);
  if (hung) {
    givenUp_.store(true, std::memory_order_relaxed);
    deviceGivenUp();
  }
  runLoop(nullptr);
  pace(false);
}

void ToneDevice::noteFormat(SinkFormat format) {
  bufferFrames_.store(format.bufferFrames, std::memory_order_relaxed);
  leadFrames_.store(format.leadSamples, std::memory_order_relaxed);
  stream_.reshape(ToneStream::forDevice(format.leadSamples, format.holdSamples));
}

// The first samples of a run have been handed over: how long that took.
void ToneDevice::noteHandedOver() {
  const std::optional<std::chrono::steady_clock::time_point> started = takeRunStart();
  if (!started) return;
  const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  handedOverAt_.store(nanosecondsOf(now.time_since_epoch()), std::memory_order_relaxed);
  startLatency_.store(nanosecondsOf(now - *started), std::memory_order_relaxed);
}

bool ToneDevice::pullStarted(SinkFormat format) {
  std::lock_guard lock(pullMutex_);
  if (pullOver_.load(std::memory_order_seq_cst)) return false;
  stream_.reset();
  noteFormat(format);
  pending_ = {};
  leadPending_ = false;
  sound_.store(true, std::memory_order_relaxed);
  opened_.store(true, std::memory_order_release);
  pullOpen_.store(true, std::memory_order_seq_cst);
  return true;
}

void ToneDevice::pullEnded() {
  pullOpen_.store(false, std::memory_order_seq_cst);
  if (!pullOver_.load(std::memory_order_seq_cst)) sound_.store(false, std::memory_order_relaxed);
}

void ToneDevice::runSilently() {
  silentWanted_.store(true, std::memory_order_seq_cst);
  startThreads();
  wakeWatch();
}

// What is left of the last step first, then step after step; the wait for a
// period's time is slept here, on the callback's thread. Once the watch
// drives the stream, silence.
std::size_t ToneDevice::render(std::span<std::int16_t> out) {
  renders_.fetch_add(1, std::memory_order_relaxed);
  rendering_.store(true, std::memory_order_seq_cst);
  struct Rendered {
    std::atomic<bool>& rendering;
    ~Rendered() { rendering.store(false, std::memory_order_seq_cst); }
  } rendered{rendering_};
  if (pullOver_.load(std::memory_order_seq_cst)) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    return out.size();
  }
  if (stream_.takeDrop()) {
    pending_ = {};
    leadPending_ = false;
  }
  std::size_t at = 0;
  while (at < out.size()) {
    if (!pending_.empty()) {
      const std::size_t n = std::min(out.size() - at, pending_.size());
      std::copy_n(pending_.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(at));
      pending_ = pending_.subspan(n);
      at += n;
      if (pending_.empty() && std::exchange(leadPending_, false)) {
        stream_.leadHandedOver(host_->now());
      }
      continue;
    }
    const ToneHost::Ticket ticket = host_->arm();
    const Step step = stream_.next(host_->now());
    switch (step.kind) {
      case Step::Kind::idle:
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), std::int16_t{0});
        return out.size() - at;
      case Step::Kind::wait:
        host_->sleep(ticket, step.until);
        break;
      case Step::Kind::drop:
        break;
      case Step::Kind::begin:
        pending_ = step.samples;
        leadPending_ = !pending_.empty();
        break;
      case Step::Kind::play:
        pending_ = step.samples;
        if (step.begun) noteHandedOver();
        break;
    }
  }
  return 0;
}

}  // namespace vornellumbrik::platform
