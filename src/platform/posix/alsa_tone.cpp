// The tone device: one thread that runs the tone clock and is thus both the
// tone generator's sound and the periodic timer.
//
// Every period of the time base (2048 timer counts, 82.386 samples at 48 kHz)
// the thread has the clock run the period handler and render that period's
// samples, and hands them to ALSA. The handler calls are also paced on the
// monotonic clock (absolute deadlines), so the dialogue has the real length
// of a period to queue its next tone, as on the PC: without the pacing the
// thread would run many periods at once while it fills the device's buffer,
// or forever on a device that does not play in real time (ALSA's null device).
//
// The thread starts at the first tone (or a prepare()) and opens the device
// itself, so that the dialogue never waits for ALSA's configuration to be read.
//
// A run that starts from idle first hands the device a short lead of silence
// so that scheduling delays of the thread do not starve it; while the timer is
// stopped the thread writes silence for a little longer (a run starting then
// joins the stream at once) and then stops writing and sleeps.
#include "platform/posix/alsa_tone.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pc/period_pacer.h"
#include "platform/posix/alsa_library.h"

namespace vornellumbrik::platform {
namespace {

constexpr std::uint32_t kSampleRate = 48'000;
constexpr unsigned kRequestedLatencyUs = 20'000;           // the device's buffer
constexpr std::uint32_t kLeadSamples = kSampleRate / 100;  // 10 ms
constexpr std::uint32_t kLingerPeriods = 150;              // about a quarter of a second
constexpr int kWaitMs = 10;
constexpr int kPatienceWaits = 100;  // a second without progress
constexpr int kMaxRecoveries = 4;    // in a row, without progress

std::int64_t monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// ALSA reports its failures on standard error unless told otherwise; a
// missing sound device is no error here.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct PcmSetup {
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t lead = 0;
};

// 16-bit mono at 48 kHz (ALSA converts where the device wants otherwise), a
// small buffer, and playback starting as soon as the lead is written.
bool configure(const AlsaLibrary& alsa, snd_pcm_t* pcm, PcmSetup& setup) {
  if (alsa.pcmSetParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                        kRequestedLatencyUs) < 0) {
    return false;
  }
  snd_pcm_uframes_t period = 0;
  if (alsa.pcmGetParams(pcm, &setup.buffer, &period) < 0 || setup.buffer == 0) return false;
  setup.lead = std::min<snd_pcm_uframes_t>(kLeadSamples, setup.buffer / 2);
  snd_pcm_sw_params_t* sw = nullptr;
  if (alsa.pcmSwParamsMalloc(&sw) < 0) return false;
  const bool ok =
      alsa.pcmSwParamsCurrent(pcm, sw) >= 0 &&
      alsa.pcmSwParamsSetStartThreshold(pcm, sw, std::max<snd_pcm_uframes_t>(setup.lead, 1)) >= 0 &&
      alsa.pcmSwParams(pcm, sw) >= 0;
  alsa.pcmSwParamsFree(sw);
  return ok;
}

// ALSA's default device, opened and set up; null when there is no ALSA
// library or no device that plays 16-bit mono at the rate.
snd_pcm_t* openDefaultDevice(const AlsaLibrary* alsa, PcmSetup& setup) {
  if (alsa == nullptr) return nullptr;
  alsa->libErrorSetHandler(&quietAlsa);
  snd_pcm_t* pcm = nullptr;
  if (alsa->pcmOpen(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (!configure(*alsa, pcm, setup)) {
    alsa->pcmClose(pcm);
    return nullptr;
  }
  return pcm;
}

class ThreadToneDevice final : public ToneDevice {
 public:
  ThreadToneDevice() : ToneDevice(kSampleRate) {}
  ~ThreadToneDevice() override { close(); }

  void prepare() override { startThread(); }

  void close() override {
    {
      // No thread starts once this is set.
      std::lock_guard lock(startMutex_);
      if (quit_.exchange(true, std::memory_order_seq_cst)) return;
    }
    if (!thread_.joinable()) return;
    wakeDevice();
    thread_.join();
    if (pcm_ != nullptr) {
      alsa_->pcmClose(pcm_);
      pcm_ = nullptr;
    }
  }

  ToneDeviceReport report() const override {
    ToneDeviceReport r;
    r.opened = opened_.load(std::memory_order_acquire);
    r.sound = sound_.load(std::memory_order_relaxed);
    r.sampleRate = kSampleRate;
    // Written by the thread before it says it opened the device.
    r.bufferFrames = r.opened && r.sound ? setup_.buffer : 0;
    r.leadFrames = r.opened && r.sound ? setup_.lead : 0;
    r.startLatency = std::chrono::nanoseconds(startLatency_.load(std::memory_order_relaxed));
    r.startHandedOverAt = std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(handedOverAt_.load(std::memory_order_relaxed)));
    return r;
  }

 private:
  void wakeDevice() override {
    // Only a run to play starts the thread: a stop or a release with no
    // tone about wants nothing of it. From the device's own thread (a
    // handler that starts the timer again) the thread is there already.
    if (!started_.load(std::memory_order_acquire)) {
      if (!runWaiting()) return;
      startThread();
    }
    wakes_.fetch_add(1, std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_seq_cst)) wakes_.notify_one();
  }

  // The thread, once. It keeps every signal blocked: they are the main
  // thread's to take, and a handler must never run on the audio thread.
  void startThread() {
    std::lock_guard lock(startMutex_);
    if (started_.load(std::memory_order_relaxed) || quit_.load(std::memory_order_seq_cst)) return;
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    started_.store(true, std::memory_order_release);
  }

  // Sleeps until a start, a release or the close.
  void sleepIdle() {
    sleeping_.store(true, std::memory_order_seq_cst);
    const std::uint32_t seen = wakes_.load(std::memory_order_seq_cst);
    if (!runWaiting() && !quit_.load(std::memory_order_seq_cst))
      wakes_.wait(seen, std::memory_order_seq_cst);
    sleeping_.store(false, std::memory_order_seq_cst);
  }

  // Hands samples to the device. An underrun or a suspend is recovered from,
  // the stream then starting again behind a new lead; a device that keeps
  // failing, or takes nothing for a second, is given up and the timer goes on
  // silently.
  void write(const std::int16_t* samples, std::size_t count) { handOver(samples, count, true); }

  void writeLead() {
    static constexpr std::array<std::int16_t, kLeadSamples> kSilence{};
    handOver(kSilence.data(), setup_.lead, false);
  }

  void handOver(const std::int16_t* samples, std::size_t count, bool leadAfterRecovery) {
    int recoveries = 0;
    int waits = 0;
    while (count > 0 && pcm_ != nullptr && !quit_.load(std::memory_order_relaxed)) {
      const snd_pcm_sframes_t n = alsa_->pcmWritei(pcm_, samples, count);
      if (n > 0) {
        samples += n;
        count -= static_cast<std::size_t>(n);
        recoveries = 0;
        waits = 0;
      } else if (n == 0 || n == -EAGAIN) {
        if (++waits > kPatienceWaits) {
          giveUpDevice();
        } else {
          alsa_->pcmWait(pcm_, kWaitMs);
        }
      } else if (++recoveries > kMaxRecoveries ||
                 alsa_->pcmRecover(pcm_, static_cast<int>(n), 1) < 0) {
        giveUpDevice();
      } else if (leadAfterRecovery) {
        writeLead();
        pacer_.leadRestored();
      }
    }
  }

  void giveUpDevice() {
    alsa_->pcmDrop(pcm_);
    alsa_->pcmClose(pcm_);
    pcm_ = nullptr;
    sound_.store(false, std::memory_order_relaxed);
  }

  // Stops the stream: what the device still holds is not played.
  void dropStream() {
    if (pcm_ != nullptr) alsa_->pcmDrop(pcm_);
  }

  // The stream starts: a fresh stream on the device, its lead of silence,
  // and period 0 due now.
  void startStream() {
    if (pcm_ != nullptr) {
      alsa_->pcmDrop(pcm_);
      if (alsa_->pcmPrepare(pcm_) < 0) giveUpDevice();
      writeLead();
    }
    restartStream();
    pacer_.start(PeriodPacer::Clock::now());
  }

  // The first samples of a run have been handed over: how long that took.
  void noteHandedOver() {
    const std::optional<std::chrono::steady_clock::time_point> started = takeRunStart();
    if (!started) return;
    const std::int64_t now = monotonicNow();
    handedOverAt_.store(now, std::memory_order_relaxed);
    startLatency_.store(
        now - std::chrono::duration_cast<std::chrono::nanoseconds>(started->time_since_epoch())
                  .count(),
        std::memory_order_relaxed);
  }

  void run() {
    alsa_ = AlsaLibrary::load();
    pcm_ = openDefaultDevice(alsa_, setup_);
    sound_.store(pcm_ != nullptr, std::memory_order_relaxed);
    // A thread woken late eats into the lead the device holds, and no further.
    pacer_ = PeriodPacer(periodStart(1, kCountsPerPeriod),
                         std::chrono::nanoseconds(static_cast<std::int64_t>(setup_.lead) *
                                                  1'000'000'000 / kSampleRate));
    opened_.store(true, std::memory_order_release);
    std::vector<std::int16_t> samples(longestPeriod());
    bool streaming = false;
    std::uint32_t idlePeriods = 0;

    while (!quit_.load(std::memory_order_seq_cst)) {
      if (takeCut() && streaming) {
        dropStream();
        streaming = false;
      }
      if (!streaming) {
        if (!runWaiting()) {
          sleepIdle();
          continue;
        }
        startStream();
        streaming = true;
        idlePeriods = 0;
      }

      std::this_thread::sleep_until(pacer_.due(nextPeriodStart(), PeriodPacer::Clock::now()));
      if (quit_.load(std::memory_order_seq_cst)) break;

      const Period period = runPeriod(samples);
      if (period.begun) {
        idlePeriods = 0;
      } else if (pcm_ == nullptr || ++idlePeriods > kLingerPeriods) {
        // Silent timer: nothing to play out; a sound device: a little more
        // silence, so a run starting soon joins the stream at once.
        streaming = false;
        continue;
      }
      write(samples.data(), period.samples);
      if (period.begun) noteHandedOver();
    }
    dropStream();
  }

  const AlsaLibrary* alsa_ = nullptr;  // set with pcm_
  snd_pcm_t* pcm_ = nullptr;  // null: the silent timer; the thread's own until it is joined
  PcmSetup setup_;            // written by the thread before opened_
  std::mutex startMutex_;     // guards the start of the thread against close
  std::thread thread_;

  std::atomic<bool> started_{false};
  std::atomic<bool> opened_{false};
  std::atomic<bool> sound_{false};
  std::atomic<bool> quit_{false};
  std::atomic<std::uint32_t> wakes_{0};
  std::atomic<bool> sleeping_{false};
  std::atomic<std::int64_t> startLatency_{-1};
  std::atomic<std::int64_t> handedOverAt_{0};

  // The audio thread's own: when each period's handler call is due.
  PeriodPacer pacer_{periodStart(1, kCountsPerPeriod), {}};
};

}  // namespace

std::unique_ptr<ToneDevice> openToneDevice() {
  return std::make_unique<ThreadToneDevice>();
}

}  // namespace vornellumbrik::platform
