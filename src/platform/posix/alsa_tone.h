// The tone generator and the periodic timer on ALSA's default device: the
// tone device with ALSA as the sink its thread pushes the samples into.
// Neither the thread nor the device exists until the first tone (or a
// prepare() ahead of it): a run that plays no tone reads no sound
// configuration. Without a sound device the silent timer runs the clock.
#pragma once

#include <memory>

#include "platform/pc/tone_device.h"

namespace vornellumbrik::platform {

// Never fails: without a device, the silent timer.
std::unique_ptr<ToneDevice> openAlsaTone();

}  // namespace vornellumbrik::platform
