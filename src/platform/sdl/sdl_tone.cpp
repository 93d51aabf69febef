// SDL's audio as the PC's speaker and timer: the device opened and closed on
// request, the callback's buffers from the tone device, the bell.
#include "platform/sdl/sdl_tone.h"

#include <SDL.h>

#include <algorithm>
#include <span>

#include "platform/pc/bell.h"

namespace vornellumbrik::platform {
namespace {

constexpr Uint16 kBufferSamples = 512;  // what SDL asks for at once: 10.7 ms
// Quiet this long, and the device is closed.
constexpr std::size_t kQuietBeforeClose = 2 * kToneSampleRate;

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
    : ToneDevice(Pulled{}),
      serviceWanted_(std::move(serviceWanted)),
      bell_(std::make_unique<Bell>(*this)) {}

SdlTone::~SdlTone() {
  close();
}

void SdlTone::deviceWanted() {
  if (!deviceOpen() && serviceWanted_) serviceWanted_();
}

void SdlTone::service() {
  std::lock_guard lock(serviceMutex_);
  if (closed_ || silent()) return;
  if (deviceOpen() && idleReported_.load(std::memory_order_seq_cst) && !runWaiting()) {
    closeDevice();
  }
  // A run that began to wait while the device was closing is seen here.
  if (!deviceOpen() && runWaiting() && !openDevice()) {
    silent_.store(true, std::memory_order_seq_cst);
    runSilently();
  }
}

bool SdlTone::openDevice() {
  if (!audioStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioStarted_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kToneSampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &SdlTone::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // SDL converts whatever the device wants into this format.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  // The lead spans two of SDL's buffers at least: the callback hands a whole
  // buffer over at a time.
  pullStarted({.bufferFrames = have.samples,
               .leadSamples = std::max<std::uint32_t>(2U * have.samples, kToneLeadSamples)});
  quietSamples_ = 0;
  idleReported_.store(false, std::memory_order_seq_cst);
  device_.store(device, std::memory_order_seq_cst);
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void SdlTone::closeDevice() {
  const SDL_AudioDeviceID device = device_.exchange(0, std::memory_order_seq_cst);
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  pullEnded();
}

void SdlTone::close() {
  std::lock_guard lock(serviceMutex_);
  if (closed_) return;
  closed_ = true;
  closeDevice();
  // SDL's audio itself ends with SDL, on the window's thread.
  ToneDevice::close();
}

void SdlTone::beep() {
  bell_->ring();
  setToneDivisor(kBellDivisor);
  speakerOn();
  startPeriodicTimer(kCountsPerPeriod, *bell_);
  bell_->waitUntilDone();
}

void SDLCALL SdlTone::fill(void* self, Uint8* stream, int length) {
  auto* tone = static_cast<SdlTone*>(self);
  const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(length) / sizeof(std::int16_t));
  tone->noteQuiet(samples.size(), tone->render(samples));
}

// Of `samples` handed over, `quiet` at the end were silence with nothing to
// play; quiet for long, the window's thread is asked to close the device.
void SdlTone::noteQuiet(std::size_t samples, std::size_t quiet) {
  if (quiet == samples) {
    quietSamples_ += quiet;
  } else {
    // A stream played: the quiet counts from its end.
    quietSamples_ = quiet;
    idleReported_.store(false, std::memory_order_seq_cst);
  }
  if (quietSamples_ >= kQuietBeforeClose && !idleReported_.exchange(true) && serviceWanted_) {
    serviceWanted_();
  }
}

}  // namespace vornellumbrik::platform
