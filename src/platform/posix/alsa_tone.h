// The tone generator and the periodic timer on the sound device: an audio
// thread that runs the tone clock, period by period, and hands its samples to
// ALSA. Without a sound device the same timer runs silently on a thread of
// its own. Neither the thread nor the device exists until the first tone (or
// a prepare() ahead of it): a run that plays no tone reads no sound
// configuration.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/pc/tone_clock.h"

namespace vornellumbrik::platform {

// What the device is doing, for a diagnosis or a measurement.
struct ToneDeviceReport {
  bool opened = false;             // the device's thread has opened the device, or found none
  bool sound = false;              // a sound device is open; false: the silent timer
  std::uint32_t sampleRate = 0;    // samples a second the timer counts in
  std::uint64_t bufferFrames = 0;  // the device's buffer
  std::uint64_t leadFrames = 0;    // silence handed over ahead of a run that starts from idle
  // From the latest start of the timer to the return of the write that handed
  // the first samples of its first period to the device (to the first period's
  // handler call on the silent timer); negative before the first run.
  std::chrono::nanoseconds startLatency{-1};
  // When that write returned.
  std::chrono::steady_clock::time_point startHandedOverAt{};
};

class ToneDevice : public ToneClock {
 public:
  // Starts the device's thread, which opens the device, now rather than at
  // the first tone; returns at once. The first tone then sounds without
  // waiting for the device to open.
  virtual void prepare() {}
  // Cuts any sound at once and hands the device and the thread back. Calls
  // after it change nothing.
  virtual void close() = 0;
  virtual ToneDeviceReport report() const = 0;

 protected:
  using ToneClock::ToneClock;
};

// The tone device on ALSA's default device, which its thread opens at the
// first tone (or prepare()); never fails (falls back to the silent timer).
std::unique_ptr<ToneDevice> openToneDevice();

}  // namespace vornellumbrik::platform
