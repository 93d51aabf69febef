// The tone generator and the periodic timer on the sound device: an audio
// thread that counts time in samples, runs the period handler every 2048 timer
// counts of samples and renders the square wave. Without a sound device the
// same timer runs silently on a thread of its own.
#pragma once

#include <memory>

#include "platform/tone_generator.h"

namespace vornellumbrik::platform {

class ToneDevice : public ToneGenerator, public PeriodicTimer {
 public:
  // Cuts any sound at once and hands the device and the thread back.
  virtual void close() = 0;
};

// Opens ALSA's default device; never fails (falls back to the silent timer).
std::unique_ptr<ToneDevice> openToneDevice();

}  // namespace vornellumbrik::platform
