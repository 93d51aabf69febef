// The tone generator and the periodic timer of the window: SDL's audio. The
// audio callback is the periodic timer: it runs the tone clock period by
// period, each handler call before its period's samples, so that every tone
// is exact to the sample. As SDL asks for a buffer of samples at a time, the
// calls are paced on the monotonic clock (PeriodPacer), behind a lead of
// silence at the start of a run: the dialogue has a period's real length to
// queue its next tone, as on the PC, and a run of tones joins without a gap.
//
// The sound device is opened when a run of the timer first waits, and closed
// after a few seconds without one, so that a quiet program keeps no audio
// thread busy; both on the window's thread, which the callback and the
// dialogue ask for it (the service request). Without a sound device the
// silent timer runs the clock instead, for the rest of the run.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/pc/period_pacer.h"
#include "platform/pc/silent_timer.h"
#include "platform/pc/tone_clock.h"

namespace vornellumbrik::platform {

class SdlTone final : public ToneClock {
 public:
  // `serviceWanted` (any thread) asks for a call of service() on the
  // window's thread soon.
  explicit SdlTone(std::function<void()> serviceWanted);
  ~SdlTone() override;
  SdlTone(const SdlTone&) = delete;
  SdlTone& operator=(const SdlTone&) = delete;

  // The window's thread: opens the sound device when a run waits and none is
  // open (the silent timer when none can be opened), closes an idle one.
  void service();
  // The dialogue's thread: the PC BIOS's bell, 896 Hz (divisor 0533h) for
  // 31/64 s; returns when it has sounded. Only while the timer is not running.
  void beep();
  // Cuts any sound, and hands the device and the silent timer's thread back.
  // Calls after it change nothing.
  void close();
  // Whether the sound device is open now.
  bool deviceOpen() const { return device_.load(std::memory_order_seq_cst) != 0; }
  // Whether the silent timer runs the clock (there was no sound device).
  bool silent() const { return silent_.load(std::memory_order_seq_cst) != nullptr; }

  static constexpr std::uint32_t kSampleRate = 48'000;

 private:
  void wakeDevice() override;
  static void SDLCALL fill(void* self, Uint8* stream, int length);
  void render(std::span<std::int16_t> out);
  void noteQuiet(std::size_t samples);
  bool openDevice();
  void closeDevice();

  class Bell;

  const std::function<void()> serviceWanted_;
  const std::unique_ptr<Bell> bell_;
  std::mutex serviceMutex_;  // service() against close()
  bool closed_ = false;
  bool audioStarted_ = false;  // SDL's audio subsystem
  std::atomic<SDL_AudioDeviceID> device_{0};
  std::atomic<SilentTimer*> silent_{nullptr};
  std::unique_ptr<SilentTimer> silentTimer_;
  std::atomic<bool> idleReported_{false};

  // The callback's own.
  std::vector<std::int16_t> period_;
  std::size_t periodAt_ = 0;   // the next sample of period_ to hand over
  std::size_t periodEnd_ = 0;  // its samples
  std::size_t lead_ = 0;       // the silence before a run, in samples
  std::size_t leadLeft_ = 0;
  bool streaming_ = false;
  std::uint32_t idlePeriods_ = 0;
  std::size_t quietSamples_ = 0;
  PeriodPacer pacer_;
};

}  // namespace vornellumbrik::platform
