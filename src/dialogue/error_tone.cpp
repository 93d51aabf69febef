// The error tone sweep. (Placeholder: silent.)
#include "dialogue/error_tone.h"

namespace vornellumbrik {

void playErrorTone(Runtime& runtime, std::uint16_t toneLine) { runtime.pollBreak(toneLine); }

}  // namespace vornellumbrik
