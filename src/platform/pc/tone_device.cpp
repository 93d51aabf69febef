// The tone device: the thread that drives the stream into a pushed device
// or none, the callback's side of a device that pulls, and the report.
#include "platform/pc/tone_device.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace vornellumbrik::platform {
namespace {

using Step = ToneStream::Step;

std::int64_t nanosecondsOf(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

}  // namespace

ToneDevice::ToneDevice(SinkOpener openSink, std::unique_ptr<ToneHost> host)
    : ToneClock(kToneSampleRate),
      openSink_(std::move(openSink)),
      pulled_(false),
      host_(std::move(host)),
      stream_(*this) {}

ToneDevice::ToneDevice(Pulled, std::unique_ptr<ToneHost> host)
    : ToneClock(kToneSampleRate), pulled_(true), host_(std::move(host)), stream_(*this) {}

ToneDevice::~ToneDevice() {
  ToneDevice::close();
}

void ToneDevice::prepare() {
  if (!pulled_) startThread();
}

void ToneDevice::close() {
  {
    // No thread starts once this is set.
    std::lock_guard lock(startMutex_);
    if (quit_.exchange(true, std::memory_order_seq_cst)) return;
  }
  if (!thread_.joinable()) return;
  host_->wake();
  thread_.join();
}

ToneDeviceReport ToneDevice::report() const {
  ToneDeviceReport r;
  r.opened = opened_.load(std::memory_order_acquire);
  r.sound = sound_.load(std::memory_order_relaxed);
  r.sampleRate = kToneSampleRate;
  r.bufferFrames = r.opened && r.sound ? bufferFrames_.load(std::memory_order_relaxed) : 0;
  r.leadFrames = r.opened && r.sound ? leadFrames_.load(std::memory_order_relaxed) : 0;
  r.startLatency = std::chrono::nanoseconds(startLatency_.load(std::memory_order_relaxed));
  r.startHandedOverAt = std::chrono::steady_clock::time_point(
      std::chrono::nanoseconds(handedOverAt_.load(std::memory_order_relaxed)));
  return r;
}

void ToneDevice::wakeDevice() {
  if (started_.load(std::memory_order_acquire)) {
    host_->wake();
    return;
  }
  if (pulled_) {
    deviceWanted();
    return;
  }
  // Only a run to play starts the thread: a stop or a release with no tone
  // about wants nothing of it.
  if (!runWaiting()) return;
  startThread();
  host_->wake();
}

void ToneDevice::startThread() {
  std::lock_guard lock(startMutex_);
  if (started_.load(std::memory_order_relaxed) || quit_.load(std::memory_order_seq_cst)) return;
  thread_ = host_->startThread([this] { runThread(); });
  started_.store(true, std::memory_order_release);
}

// The thread: the device opened, then step after step of the stream, the
// samples handed to the device (or to nobody) and the sleeps in between.
void ToneDevice::runThread() {
  openSink();
  bool pacing = false;
  const auto pace = [&](bool on) {
    if (on != pacing) host_->pacing(pacing = on);
  };
  for (;;) {
    // The ticket before the look at the close and the stream: a close or a
    // start after the look ends the sleep that follows.
    const ToneHost::Ticket ticket = host_->arm();
    if (quit_.load(std::memory_order_seq_cst)) break;
    const Step step = stream_.next(host_->now());
    switch (step.kind) {
      case Step::Kind::idle:
        pace(false);
        host_->sleep(ticket, std::nullopt);
        break;
      case Step::Kind::wait:
        host_->sleep(ticket, step.until);
        break;
      case Step::Kind::drop:
        pace(false);
        if (sink_) sink_->drop();
        break;
      case Step::Kind::begin:
        pace(true);
        if (sink_ && !sink_->restart()) giveUp();
        handOver(step.samples, true);
        break;
      case Step::Kind::play:
        handOver(step.samples, false);
        if (step.begun) noteHandedOver();
        break;
    }
  }
  pace(false);
  sink_.reset();
}

void ToneDevice::openSink() {
  if (openSink_) {
    sink_ = openSink_(
        {.sampleRate = kToneSampleRate, .longestPeriod = longestPeriod(), .closing = &quit_});
  }
  if (sink_) {
    noteFormat(sink_->format());
  } else {
    stream_.reshape(ToneStream::silent());
  }
  sound_.store(sink_ != nullptr, std::memory_order_relaxed);
  opened_.store(true, std::memory_order_release);
}

void ToneDevice::handOver(std::span<const std::int16_t> samples, bool lead) {
  if (!sink_) return;
  switch (sink_->write(samples, lead)) {
    case PushSink::Written::all:
      break;
    case PushSink::Written::afterLead:
      stream_.leadRestored();
      break;
    case PushSink::Written::failed:
      giveUp();
      break;
  }
}

// The device is lost: the stream goes on as the silent timer's.
void ToneDevice::giveUp() {
  sink_.reset();
  sound_.store(false, std::memory_order_relaxed);
  stream_.reshape(ToneStream::silent());
}

void ToneDevice::noteFormat(SinkFormat format) {
  bufferFrames_.store(format.bufferFrames, std::memory_order_relaxed);
  leadFrames_.store(format.leadSamples, std::memory_order_relaxed);
  stream_.reshape(ToneStream::forDevice(format.leadSamples));
}

// The first samples of a run have been handed over: how long that took.
void ToneDevice::noteHandedOver() {
  const std::optional<std::chrono::steady_clock::time_point> started = takeRunStart();
  if (!started) return;
  const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  handedOverAt_.store(nanosecondsOf(now.time_since_epoch()), std::memory_order_relaxed);
  startLatency_.store(nanosecondsOf(now - *started), std::memory_order_relaxed);
}

void ToneDevice::pullStarted(SinkFormat format) {
  stream_.reset();
  noteFormat(format);
  pending_ = {};
  leadPending_ = false;
  sound_.store(true, std::memory_order_relaxed);
  opened_.store(true, std::memory_order_release);
}

void ToneDevice::pullEnded() {
  sound_.store(false, std::memory_order_relaxed);
}

void ToneDevice::runSilently() {
  startThread();
}

// What is left of the last step first, then step after step; the wait for a
// period's time is slept here, on the callback's thread.
std::size_t ToneDevice::render(std::span<std::int16_t> out) {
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
