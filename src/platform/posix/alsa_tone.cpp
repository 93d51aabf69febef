// ALSA as the tone device's sink: the default device, opened without
// blocking and set up for 16-bit mono with a small buffer, each write handed
// over in full, an underrun or a suspend recovered from, and a device that
// keeps failing, or takes nothing for a second, given up.
#include "platform/posix/alsa_tone.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "platform/posix/alsa_library.h"

namespace vornellumbrik::platform {
namespace {

// The device's buffer, and the lead kept in it ahead of what it plays: 40
// ms, so that a late turn of the device's thread (on a loaded machine a
// woken thread may wait tens of milliseconds for a processor) does not
// starve it, and so that the silence after a run can wait 30 ms of it for
// the dialogue's next tone (ToneStream). The lead delays the sound by as
// much; a start from silence is handed over at once all the same.
constexpr unsigned kRequestedLatencyUs = 100'000;
constexpr std::uint32_t kLeadSamples = 4 * kToneLeadSamples;
constexpr std::uint32_t kHoldMarginSamples = kToneLeadSamples;
constexpr int kWaitMs = 10;
constexpr int kPatienceWaits = 100;  // a second without progress
constexpr int kMaxRecoveries = 4;    // in a row, without progress

// ALSA reports its failures on standard error unless told otherwise; a
// missing sound device is no error here.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink final : public PushSink {
 public:
  // ALSA's default device, opened and set up; null when there is no ALSA
  // library or no device that plays 16-bit mono at the rate.
  static std::unique_ptr<AlsaSink> open(const SinkRequest& request) {
    const AlsaLibrary* alsa = AlsaLibrary::load();
    if (alsa == nullptr) return nullptr;
    alsa->libErrorSetHandler(&quietAlsa);
    snd_pcm_t* pcm = nullptr;
    if (alsa->pcmOpen(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      return nullptr;
    }
    auto sink = std::unique_ptr<AlsaSink>(new AlsaSink(*alsa, pcm, *request.closing));
    if (!sink->configure(request.sampleRate)) return nullptr;
    return sink;
  }

  ~AlsaSink() override {
    alsa_.pcmDrop(pcm_);
    alsa_.pcmClose(pcm_);
  }
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

  SinkFormat format() const override {
    return {.bufferFrames = buffer_,
            .leadSamples = lead_,
            .holdSamples = lead_ > kHoldMarginSamples ? lead_ - kHoldMarginSamples : 0};
  }

  bool restart() override {
    alsa_.pcmDrop(pcm_);
    return alsa_.pcmPrepare(pcm_) >= 0;
  }

  void drop() override { alsa_.pcmDrop(pcm_); }

  Written write(std::span<const std::int16_t> samples, bool lead) override {
    return handOver(samples.data(), samples.size(), !lead);
  }

 private:
  AlsaSink(const AlsaLibrary& alsa, snd_pcm_t* pcm, const std::atomic<bool>& closing)
      : alsa_(alsa), pcm_(pcm), closing_(closing) {}

  // 16-bit mono at the rate (ALSA converts where the device wants
  // otherwise), a small buffer, and playback starting as soon as the lead is
  // written.
  bool configure(std::uint32_t rate) {
    if (alsa_.pcmSetParams(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1,
                           kRequestedLatencyUs) < 0) {
      return false;
    }
    snd_pcm_uframes_t period = 0;
    snd_pcm_uframes_t buffer = 0;
    if (alsa_.pcmGetParams(pcm_, &buffer, &period) < 0 || buffer == 0) return false;
    buffer_ = buffer;
    lead_ = static_cast<std::uint32_t>(std::min<snd_pcm_uframes_t>(kLeadSamples, buffer / 2));
    leadSilence_.assign(lead_, 0);
    snd_pcm_sw_params_t* sw = nullptr;
    if (alsa_.pcmSwParamsMalloc(&sw) < 0) return false;
    const bool ok =
        alsa_.pcmSwParamsCurrent(pcm_, sw) >= 0 &&
        alsa_.pcmSwParamsSetStartThreshold(pcm_, sw, std::max<snd_pcm_uframes_t>(lead_, 1)) >= 0 &&
        alsa_.pcmSwParams(pcm_, sw) >= 0;
    alsa_.pcmSwParamsFree(sw);
    return ok;
  }

  // Every sample handed over, waiting while the buffer is full. After a
  // recovery the stream starts again: behind a new lead, unless these are a
  // lead themselves.
  Written handOver(const std::int16_t* samples, std::size_t count, bool leadAfterRecovery) {
    Written written = Written::all;
    int recoveries = 0;
    int waits = 0;
    while (count > 0 && !closing_.load(std::memory_order_relaxed)) {
      const snd_pcm_sframes_t n = alsa_.pcmWritei(pcm_, samples, count);
      if (n > 0) {
        samples += n;
        count -= static_cast<std::size_t>(n);
        recoveries = 0;
        waits = 0;
      } else if (n == 0 || n == -EAGAIN) {
        if (++waits > kPatienceWaits) return Written::failed;
        alsa_.pcmWait(pcm_, kWaitMs);
      } else if (++recoveries > kMaxRecoveries ||
                 alsa_.pcmRecover(pcm_, static_cast<int>(n), 1) < 0) {
        return Written::failed;
      } else if (leadAfterRecovery) {
        if (handOver(leadSilence_.data(), lead_, false) == Written::failed) return Written::failed;
        written = Written::afterLead;
      }
    }
    return written;
  }

  const AlsaLibrary& alsa_;
  snd_pcm_t* const pcm_;
  const std::atomic<bool>& closing_;
  snd_pcm_uframes_t buffer_ = 0;
  std::uint32_t lead_ = 0;
  std::vector<std::int16_t> leadSilence_;
};

// The device's threads keep every signal blocked: they are the main thread's
// to take, and a handler must never run on an audio thread. The device's
// thread asks for the lowest real-time priority, round robin, and keeps it
// where the system grants it: its wakes then come on time on a machine
// whose processors are all busy, where they may otherwise come tens of
// milliseconds late, later than the device's lead lasts. It sleeps between
// periods and never waits for another thread, so it takes a processor for
// microseconds a period.
class SignalFreeHost final : public SteadyToneHost {
 public:
  std::thread startThread(std::function<void()> body, Duty duty) override {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    std::thread thread([duty, body = std::move(body)] {
      if (duty == Duty::timing) {
        sched_param lowest{};
        lowest.sched_priority = sched_get_priority_min(SCHED_RR);
        pthread_setschedparam(pthread_self(), SCHED_RR, &lowest);
      }
      body();
    });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  }
};

}  // namespace

std::unique_ptr<ToneDevice> openAlsaTone() {
  return std::make_unique<ToneDevice>(
      [](const SinkRequest& request) -> std::unique_ptr<PushSink> {
        return AlsaSink::open(request);
      },
      std::make_unique<SignalFreeHost>());
}

}  // namespace vornellumbrik::platform
