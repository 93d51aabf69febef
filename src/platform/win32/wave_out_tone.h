// The tone generator and the periodic timer on Windows' waveOut device: an
// audio thread that runs the tone clock period by period, on the period's
// own time, and hands each period's samples to the device, so tone lengths
// are exact to the sample whatever the scheduler does. Without a sound
// device the same timer runs silently on a waitable timer.
#pragma once

#include <memory>

#include "platform/pc/tone_clock.h"

namespace vornellumbrik::platform {

class WaveOutTone : public ToneClock {
 public:
  // Cuts any sound at once and hands the device and the thread back. Calls
  // after it change nothing.
  virtual void close() = 0;
  // Whether a sound device is open; false: the silent timer.
  virtual bool sound() const = 0;

 protected:
  using ToneClock::ToneClock;
};

// Opens the default waveOut device; never fails (falls back to the silent
// timer). `deviceWanted` false: the silent timer at once.
std::unique_ptr<WaveOutTone> openWaveOutTone(bool deviceWanted = true);

}  // namespace vornellumbrik::platform
