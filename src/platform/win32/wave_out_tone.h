// The tone generator and the periodic timer on Windows' waveOut device: the
// tone device with waveOut as the sink its thread pushes the samples into,
// each period's samples one block, and the waits between periods on a
// waitable timer (waitable_timer_host). Neither the thread nor the device
// exists until the first tone (or a prepare() ahead of it). Without a sound
// device the silent timer runs the clock.
#pragma once

#include <memory>

#include "platform/pc/tone_device.h"

namespace vornellumbrik::platform {

// The default waveOut device, opened on the device's thread at the first
// tone. Never fails: without a device, the silent timer.
std::unique_ptr<ToneDevice> openWaveOutTone();

}  // namespace vornellumbrik::platform
