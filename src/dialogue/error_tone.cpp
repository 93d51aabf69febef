// The error tone sweep: 161 short tones from 2000 Hz down to 400 Hz in steps
// of 10 Hz, each lasting 100 / f clock ticks, handed to the tone queue one
// after the other. The values are the dialogue's own singles, set on every
// sweep, so the sweep is the same wherever it sounds.
#include "dialogue/error_tone.h"

#include "numeric/arithmetic.h"

namespace vornellumbrik {
namespace {

// The values the dialogue sets at the start of every sweep.
struct SweepValues {
  float start;
  float end;
  float numerator;
};

}  // namespace

void playErrorTone(Runtime& runtime, std::uint16_t toneLine) {
  runtime.pollBreak(toneLine);
  const SweepValues sweepValues{2000.0F, 400.0F, 100.0F};

  runtime.pollBreak(toneLine);
  // The end test compares with the end value as the sweep found it.
  const float end = sweepValues.end;
  float f = sweepValues.start;
  while (compareNumbers(f, end) != Ordering::less) {
    runtime.pollBreak(toneLine);
    runtime.tones.playTone(roundToInteger(f), storeSingle(Working(sweepValues.numerator) / f));
    runtime.pollBreak(toneLine);
    f = storeSingle(Working(f) + Working(-10.0F));
  }
}

}  // namespace vornellumbrik
