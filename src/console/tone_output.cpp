// The tone queue and its sequencer. (Placeholder: tones are not played yet.)
#include "console/tone_output.h"

namespace vornellumbrik {

ToneOutput::ToneOutput(platform::ToneGenerator& generator, platform::PeriodicTimer& timer,
                       KeyEvents& keyEvents, platform::Doorbell& doorbell)
    : generator_(generator), timer_(timer), keyEvents_(keyEvents), doorbell_(doorbell) {}

ToneOutput::~ToneOutput() = default;

void ToneOutput::reserveQueue() {}
void ToneOutput::playTone(std::int16_t, float) {}
void ToneOutput::stopTones() {}
void ToneOutput::waitForSilence() {}
void ToneOutput::onPeriod() {}

}  // namespace vornellumbrik
