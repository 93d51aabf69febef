// The tone generator and the periodic timer of the window: the tone device
// with SDL's audio as the device that pulls the samples. The audio callback
// is the periodic timer: it asks the tone device for each buffer, which runs
// the tone clock period by period at the periods' own pace.
//
// The sound device is opened when a run of the timer first waits, and closed
// after a few seconds without one, so that a quiet program keeps no audio
// thread busy; both on the window's thread, which the callback and the
// dialogue ask for it (the service request). Without a sound device the
// silent timer runs the clock instead, for the rest of the run.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/pc/tone_device.h"

namespace vornellumbrik::platform {

class SdlTone final : public ToneDevice {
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
  void close() override;
  // Whether the sound device is open now.
  bool deviceOpen() const { return device_.load(std::memory_order_seq_cst) != 0; }
  // Whether the silent timer runs the clock (there was no sound device).
  bool silent() const { return silent_.load(std::memory_order_seq_cst); }

 private:
  void deviceWanted() override;
  static void SDLCALL fill(void* self, Uint8* stream, int length);
  void noteQuiet(std::size_t samples, std::size_t quiet);
  bool openDevice();
  void closeDevice();

  class Bell;

  const std::function<void()> serviceWanted_;
  const std::unique_ptr<Bell> bell_;
  std::mutex serviceMutex_;  // service() against close()
  bool closed_ = false;
  bool audioStarted_ = false;  // SDL's audio subsystem
  std::atomic<SDL_AudioDeviceID> device_{0};
  std::atomic<bool> silent_{false};
  std::atomic<bool> idleReported_{false};
  std::size_t quietSamples_ = 0;  // the callback's own
};

}  // namespace vornellumbrik::platform
