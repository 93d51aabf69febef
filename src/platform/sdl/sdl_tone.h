// The tone generator and the periodic timer of the window: the tone device
// with SDL's audio as the device that pulls the samples. The audio callback
// is the periodic timer: it asks the tone device for each buffer, which runs
// the tone clock period by period at the periods' own pace.
//
// The sound device is opened when a run of the timer first waits, and closed
// after a few seconds without one, so that a quiet program keeps no audio
// thread busy. Both are done on a thread of the tone's own, never on the
// window's thread or the dialogue's: opening a device may hang (a sound
// server that does not answer, SDL's disk driver on a pipe nobody reads), and
// then the tone device's watch runs the silent timer in its place, for the
// rest of the run, and the window goes on. Without a sound device the silent
// timer runs the clock as well.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/pc/tone_device.h"

namespace vornellumbrik::platform {

class SdlTone final : public ToneDevice {
 public:
  explicit SdlTone(TonePatience patience = {});
  ~SdlTone() override;
  SdlTone(const SdlTone&) = delete;
  SdlTone& operator=(const SdlTone&) = delete;

  // The dialogue's thread: the PC BIOS's bell, 896 Hz (divisor 0533h) for
  // 31/64 s; returns when it has sounded. Only while the timer is not running.
  void beep();
  // Cuts any sound, and hands the device and the threads back, waiting for
  // SDL's audio no longer than the patience of a call. Calls after it change
  // nothing.
  void close() override;
  // Whether the sound device is open now.
  bool deviceOpen() const { return device_.load(std::memory_order_seq_cst) != 0; }
  // Whether the silent timer runs the clock (there was no sound device, or
  // the one there was hangs).
  bool silent() const { return silent_.load(std::memory_order_seq_cst); }
  // Whether SDL's audio hangs: a device was given up, or opening or closing
  // one outlasted its patience. Shutting SDL's audio down would wait for it.
  bool audioHangs() const { return hangs_.load(std::memory_order_seq_cst); }

 private:
  struct Shared;
  class Bell;

  void deviceWanted() override;
  void deviceGivenUp() override;
  static void SDLCALL fill(void* shared, Uint8* stream, int length);
  static void runAudio(const std::shared_ptr<Shared>& shared);
  void noteQuiet(std::size_t samples, std::size_t quiet);
  void look();
  bool serve(std::unique_lock<std::mutex>& lock);

  const TonePatience patience_;
  const std::shared_ptr<Shared> shared_;
  const std::unique_ptr<Bell> bell_;
  std::thread audio_;          // opens and closes the device
  bool audioStarted_ = false;  // SDL's audio subsystem; the audio thread's
  std::atomic<SDL_AudioDeviceID> device_{0};
  std::atomic<bool> silent_{false};
  std::atomic<bool> hangs_{false};
  std::atomic<bool> idleReported_{false};
  std::size_t quietSamples_ = 0;  // the callback's own
};

}  // namespace vornellumbrik::platform
