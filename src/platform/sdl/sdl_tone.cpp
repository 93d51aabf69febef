// SDL's audio as the PC's speaker and timer: the device opened and closed on
// the tone's own thread, the callback's buffers from the tone device, the
// bell.
#include "platform/sdl/sdl_tone.h"

#include <SDL.h>

#include <algorithm>
#include <span>
#include <vector>

#include "platform/pc/bell.h"

namespace vornellumbrik::platform {
namespace {

constexpr Uint16 kBufferSamples = 512;  // what SDL asks for at once: 10.7 ms
// Beyond the two buffers the callback hands over whole, the lead the device
// is given: as ALSA's (alsa_tone), so that the silence after a run can wait
// 30 ms for the dialogue's next tone.
constexpr std::uint32_t kExtraLeadSamples = 4 * kToneLeadSamples;
constexpr std::uint32_t kHoldMarginSamples = kToneLeadSamples;
// Quiet this long, and the device is closed.
constexpr std::size_t kQuietBeforeClose = 2 * kToneSampleRate;

}  // namespace

// What SDL's threads and the tone's audio thread reach the tone through. A
// device that hangs is never closed (closing it waits for its thread), so its
// thread may call the callback after the tone is gone: it finds the tone gone
// here, which is then kept for the process's life.
struct SdlTone::Shared {
  // The audio thread's requests; never held across a call into SDL.
  std::mutex mutex;
  std::condition_variable changed;
  SdlTone* tone = nullptr;  // null once the tone is gone
  bool look = false;        // whether to open or close the device
  bool ending = false;
  bool ended = false;
  // Held by the callback while it renders, so that the tone is not gone
  // under it.
  std::mutex callback;
  SdlTone* rendered = nullptr;
};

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

SdlTone::SdlTone(TonePatience patience)
    : ToneDevice(Pulled{}, std::make_unique<SteadyToneHost>(), patience),
      patience_(patience),
      shared_(std::make_shared<Shared>()),
      bell_(std::make_unique<Bell>(*this)) {
  shared_->tone = this;
  shared_->rendered = this;
}

SdlTone::~SdlTone() {
  close();
}

void SdlTone::deviceWanted() {
  if (!deviceOpen() && runWaiting()) look();
}

void SdlTone::deviceGivenUp() {
  hangs_.store(true, std::memory_order_seq_cst);
  silent_.store(true, std::memory_order_seq_cst);
}

// Any thread: the audio thread is to see whether to open or close the device.
void SdlTone::look() {
  std::lock_guard lock(shared_->mutex);
  if (shared_->ending) return;
  shared_->look = true;
  if (!audio_.joinable()) {
    audio_ = std::thread([shared = shared_] { runAudio(shared); });
  }
  shared_->changed.notify_all();
}

// The audio thread: each request served, each call into SDL made without
// the lock, and nothing of the tone touched after one unless the tone is
// still there.
void SdlTone::runAudio(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  while (shared->tone != nullptr) {
    shared->changed.wait(lock, [&] { return shared->look || shared->ending; });
    shared->look = false;
    if (shared->tone == nullptr || !shared->tone->serve(lock)) break;
  }
  shared->ended = true;
  shared->changed.notify_all();
}

// Closes a device that has been quiet for long with no run waiting (or at
// the end), opens one when a run waits and none is open. False at the end, or
// when the tone has gone while SDL was called. With `lock`, the audio
// thread's, held, which it lets go around every call into SDL.
bool SdlTone::serve(std::unique_lock<std::mutex>& lock) {
  const std::shared_ptr<Shared> shared = shared_;
  const bool ending = shared->ending;
  const SDL_AudioDeviceID open = device_.load(std::memory_order_seq_cst);
  if (open != 0 && !audioHangs() &&
      (ending || (idleReported_.load(std::memory_order_seq_cst) && !runWaiting()))) {
    device_.store(0, std::memory_order_seq_cst);
    lock.unlock();
    SDL_CloseAudioDevice(open);
    lock.lock();
    if (shared->tone == nullptr) return false;
    pullEnded();
  }
  if (ending) return false;
  if (deviceOpen() || silent() || !runWaiting()) return true;
  const bool start = !audioStarted_;
  lock.unlock();
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec have{};
  const bool started = !start || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (started) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kToneSampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &SdlTone::fill;
    want.userdata = shared.get();
    // SDL converts whatever the device wants into this format.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  lock.lock();
  if (shared->tone == nullptr) {
    lock.unlock();
    if (device != 0) SDL_CloseAudioDevice(device);
    lock.lock();
    return false;
  }
  if (started) audioStarted_ = true;
  if (device == 0) {
    silent_.store(true, std::memory_order_seq_cst);
    runSilently();
    return true;
  }
  // The lead spans two of SDL's buffers at least, which the callback hands
  // over whole, and the lead of ALSA's own beyond them.
  const std::uint32_t buffers = 2U * have.samples;
  const std::uint32_t lead = std::max<std::uint32_t>(buffers, kToneLeadSamples) + kExtraLeadSamples;
  if (!pullStarted({.bufferFrames = have.samples,
                    .leadSamples = lead,
                    .holdSamples = lead - buffers - kHoldMarginSamples})) {
    // It opened after it had been given up for taking too long.
    lock.unlock();
    SDL_CloseAudioDevice(device);
    lock.lock();
    return shared->tone != nullptr;
  }
  quietSamples_ = 0;
  idleReported_.store(false, std::memory_order_seq_cst);
  device_.store(device, std::memory_order_seq_cst);
  lock.unlock();
  SDL_PauseAudioDevice(device, 0);
  lock.lock();
  return shared->tone != nullptr;
}

void SdlTone::close() {
  std::unique_lock lock(shared_->mutex);
  if (shared_->ending) return;
  shared_->ending = true;
  shared_->changed.notify_all();
  if (audio_.joinable()) {
    // It closes the device; one that hangs is not waited for past its
    // patience, nor is SDL's audio shut down after it.
    if (shared_->changed.wait_for(lock, patience_.call, [&] { return shared_->ended; })) {
      lock.unlock();
      audio_.join();
    } else {
      hangs_.store(true, std::memory_order_seq_cst);
      lock.unlock();
      audio_.detach();
    }
  } else {
    lock.unlock();
  }
  {
    std::scoped_lock gone(shared_->mutex, shared_->callback);
    shared_->tone = nullptr;
    shared_->rendered = nullptr;
  }
  if (audioHangs()) {
    // What a hung device's thread and the audio thread may still call into.
    static std::mutex keptMutex;
    static std::vector<std::shared_ptr<Shared>> kept;
    std::lock_guard keptLock(keptMutex);
    kept.push_back(shared_);
  }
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

void SDLCALL SdlTone::fill(void* shared, Uint8* stream, int length) {
  auto& s = *static_cast<Shared*>(shared);
  const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(length) / sizeof(std::int16_t));
  std::lock_guard lock(s.callback);
  if (s.rendered == nullptr) {
    std::fill(samples.begin(), samples.end(), std::int16_t{0});
    return;
  }
  s.rendered->noteQuiet(samples.size(), s.rendered->render(samples));
}

// Of `samples` handed over, `quiet` at the end were silence with nothing to
// play; quiet for long, the audio thread is asked to close the device.
void SdlTone::noteQuiet(std::size_t samples, std::size_t quiet) {
  if (quiet == samples) {
    quietSamples_ += quiet;
  } else {
    // A stream played: the quiet counts from its end.
    quietSamples_ = quiet;
    idleReported_.store(false, std::memory_order_seq_cst);
  }
  if (quietSamples_ >= kQuietBeforeClose && !idleReported_.exchange(true)) look();
}

}  // namespace vornellumbrik::platform
