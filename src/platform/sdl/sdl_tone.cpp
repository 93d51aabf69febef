// SDL's audio as the PC's speaker and timer: the device opened and closed on
// request, the callback's periods and their pace, the bell.
#include "platform/sdl/sdl_tone.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/pc/period_clock.h"

namespace vornellumbrik::platform {
namespace {

constexpr Uint16 kBufferSamples = 512;  // what SDL asks for at once: 10.7 ms
constexpr std::size_t kLeastLead = SdlTone::kSampleRate / 100;
// After a run, a little more silence, so that a run starting soon joins the
// stream at once: about a quarter of a second.
constexpr std::uint32_t kLingerPeriods = 150;
// Quiet this long, and the device is closed.
constexpr std::size_t kQuietBeforeClose = 2 * SdlTone::kSampleRate;

// The PC BIOS's bell: divisor 0533h (896 Hz) for 31/64 s, in periods.
constexpr std::uint16_t kBellDivisor = 0x0533;
constexpr std::uint32_t kBellPeriods =
    static_cast<std::uint32_t>(31ULL * kTimerClockHz / (64ULL * kCountsPerPeriod));

}  // namespace

// Sounds the bell for its periods, then ends the run itself. One lives as
// long as the tone, so that the audio thread's last call into it may still
// be returning while the dialogue goes on.
class SdlTone::Bell final : public PeriodHandler {
 public:
  explicit Bell(ToneClock& clock) : clock_(clock) {}
  void ring() {
    calls_ = 0;
    done_.store(false, std::memory_order_seq_cst);
  }
  void onPeriod() override {
    if (++calls_ <= kBellPeriods) return;
    clock_.speakerOff();
    clock_.stopPeriodicTimer();
    done_.store(true, std::memory_order_seq_cst);
    done_.notify_all();
  }
  void waitUntilDone() const { done_.wait(false, std::memory_order_seq_cst); }

 private:
  ToneClock& clock_;
  std::uint32_t calls_ = 0;
  std::atomic<bool> done_{false};
};

SdlTone::SdlTone(std::function<void()> serviceWanted)
    : ToneClock(kSampleRate),
      serviceWanted_(std::move(serviceWanted)),
      bell_(std::make_unique<Bell>(*this)),
      period_(longestPeriod()),
      pacer_(periodStart(1, kCountsPerPeriod), std::chrono::nanoseconds::zero()) {}

SdlTone::~SdlTone() {
  close();
}

void SdlTone::wakeDevice() {
  if (SilentTimer* timer = silent_.load(std::memory_order_seq_cst)) {
    timer->wake();
  } else if (!deviceOpen() && serviceWanted_) {
    serviceWanted_();
  }
}

void SdlTone::service() {
  std::lock_guard lock(serviceMutex_);
  if (closed_ || silent()) return;
  if (deviceOpen() && idleReported_.load(std::memory_order_seq_cst) && !runWaiting()) {
    closeDevice();
  }
  // A run that began to wait while the device was closing is seen here.
  if (!deviceOpen() && runWaiting() && !openDevice()) {
    silentTimer_ = std::make_unique<SilentTimer>(*this);
    silent_.store(silentTimer_.get(), std::memory_order_seq_cst);
  }
}

bool SdlTone::openDevice() {
  if (!audioStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioStarted_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kSampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &SdlTone::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // SDL converts whatever the device wants into this format.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  lead_ = std::max<std::size_t>(2U * have.samples, kLeastLead);
  // A run late by no more than the lead is made up again.
  pacer_ = PeriodPacer(
      periodStart(1, kCountsPerPeriod),
      std::chrono::nanoseconds(static_cast<std::int64_t>(lead_) * 1'000'000'000 / kSampleRate));
  streaming_ = false;
  periodAt_ = periodEnd_ = leadLeft_ = quietSamples_ = 0;
  idleReported_.store(false, std::memory_order_seq_cst);
  device_.store(device, std::memory_order_seq_cst);
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void SdlTone::closeDevice() {
  const SDL_AudioDeviceID device = device_.exchange(0, std::memory_order_seq_cst);
  if (device != 0) SDL_CloseAudioDevice(device);
}

void SdlTone::close() {
  std::lock_guard lock(serviceMutex_);
  if (closed_) return;
  closed_ = true;
  closeDevice();
  // SDL's audio itself ends with SDL, on the window's thread.
  if (silentTimer_) silentTimer_->stop();
}

void SdlTone::beep() {
  bell_->ring();
  setToneDivisor(kBellDivisor);
  speakerOn();
  startPeriodicTimer(kCountsPerPeriod, *bell_);
  bell_->waitUntilDone();
}

void SDLCALL SdlTone::fill(void* self, Uint8* stream, int length) {
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  static_cast<SdlTone*>(self)->render(
      {samples, static_cast<std::size_t>(length) / sizeof(std::int16_t)});
}

// The callback: what is left of the period under way, the lead of silence
// before a run, then period after period at its pace; silence between runs.
void SdlTone::render(std::span<std::int16_t> out) {
  if (takeCut()) {
    // What the device still holds of a cut tone is not played.
    periodAt_ = periodEnd_;
    leadLeft_ = 0;
    streaming_ = false;
  }
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t room = out.size() - at;
    if (periodAt_ < periodEnd_) {
      const std::size_t n = std::min(room, periodEnd_ - periodAt_);
      std::copy_n(period_.begin() + static_cast<std::ptrdiff_t>(periodAt_), n,
                  out.begin() + static_cast<std::ptrdiff_t>(at));
      periodAt_ += n;
      at += n;
    } else if (leadLeft_ > 0) {
      const std::size_t n = std::min(room, leadLeft_);
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), n, std::int16_t{0});
      leadLeft_ -= n;
      at += n;
      if (leadLeft_ == 0) pacer_.start(PeriodPacer::Clock::now());
    } else if (!streaming_) {
      if (!runWaiting()) {
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), room, std::int16_t{0});
        noteQuiet(room);
        return;
      }
      restartStream();
      streaming_ = true;
      idlePeriods_ = 0;
      quietSamples_ = 0;
      idleReported_.store(false, std::memory_order_seq_cst);
      leadLeft_ = lead_;
    } else {
      std::this_thread::sleep_until(pacer_.due(nextPeriodStart(), PeriodPacer::Clock::now()));
      const Period period = runPeriod(period_);
      periodAt_ = 0;
      periodEnd_ = period.samples;
      idlePeriods_ = period.begun ? 0 : idlePeriods_ + 1;
      if (idlePeriods_ > kLingerPeriods) streaming_ = false;
    }
  }
}

void SdlTone::noteQuiet(std::size_t samples) {
  quietSamples_ += samples;
  if (quietSamples_ >= kQuietBeforeClose && !idleReported_.exchange(true) && serviceWanted_) {
    serviceWanted_();
  }
}

}  // namespace vornellumbrik::platform
