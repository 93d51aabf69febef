// The error tone: the falling sweep of short tones, 2000 Hz down to 400 Hz,
// that sounds for every rejected design value.
#pragma once

#include <cstdint>

#include "console/runtime.h"

namespace vornellumbrik {

// Queues the 161 tones of the sweep; returns while the last ones still sound.
// Every check point inside carries the tone line's number.
void playErrorTone(Runtime& runtime, std::uint16_t toneLine);

}  // namespace vornellumbrik
