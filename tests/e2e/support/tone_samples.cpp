// The tone's measures: the span of the sound, its zero crossings, periods in
// samples.
#include "e2e/support/tone_samples.h"

#include <gtest/gtest.h>

namespace vornellumbrik::test {

Sound soundIn(const std::vector<std::int16_t>& samples) {
  Sound sound;
  // The value samples.size() means that nothing has sounded yet. Empty or wholly silent input
  // keeps it, and the zeroed Sound is returned.
  std::size_t first = samples.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) {
      if (first == samples.size()) first = i;
      last = i;
    }
  }
  if (first == samples.size()) return sound;
  sound.first = first;
  // Both ends count: a sound from sample 3 to sample 7 is 5 long.
  sound.length = last - first + 1;
  for (std::size_t i = first; i <= last; ++i) sound.silentInside += samples[i] == 0 ? 1U : 0U;
  return sound;
}

double frequencyAt(const Samples& samples, std::size_t from, std::size_t count) {
  std::vector<std::size_t> crossings;
  const std::vector<std::int16_t>& s = samples.samples;
  for (std::size_t i = from + 1; i < from + count && i < s.size(); ++i) {
    // Zero counts as positive, so a step from -1 to 0 is a crossing and one from 0 to 5 is not.
    if ((s[i - 1] < 0) != (s[i] < 0)) crossings.push_back(i);
  }
  if (crossings.size() < 3) return 0.0;
  const double halfWaves = static_cast<double>(crossings.size() - 1);
  const double span = static_cast<double>(crossings.back() - crossings.front()) / samples.rate;
  // Two half-waves make a wave: 5 crossings spread over 40 samples at 8000 Hz are 4 half-waves in
  // 0.005 s, or 400 Hz.
  return halfWaves / 2.0 / span;
}

std::size_t samplesOf(const Samples& samples, double periods) {
  // The cast truncates, so 0.5 is added to round to the nearest sample: 481 periods at 44100 Hz
  // are about 36408.8 samples, giving 36409.
  return static_cast<std::size_t>(periods * kCountsPerPeriod / kTimerClockHz * samples.rate + 0.5);
}

void expectPeriods(const Samples& samples, const Sound& sound, std::size_t periods) {
  const double perPeriod = kCountsPerPeriod / kTimerClockHz * samples.rate;
  EXPECT_NEAR(static_cast<double>(sound.length),
              static_cast<double>(samplesOf(samples, static_cast<double>(periods))), perPeriod)
      << "sounded " << static_cast<double>(sound.length) / perPeriod << " periods";
}

}  // namespace vornellumbrik::test
