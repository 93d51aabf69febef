// The samples a run of the program played (from a WAV, from SDL's disk audio
// file) measured as the PC's tone: where the sound is, whether it has a gap,
// its frequency, its length in periods of the tone time base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornellumbrik::test {

inline constexpr double kTimerClockHz = 1'193'182.0;
inline constexpr double kCountsPerPeriod = 2048.0;
// The error tone's sweep: 161 tones from 2000 Hz down to 400 Hz.
inline constexpr std::size_t kSweepPeriods = 481;

struct Samples {
  std::uint32_t rate = 0;
  std::vector<std::int16_t> samples;
};

// What sounded: the samples from the first to the last that is not silent.
struct Sound {
  std::size_t first = 0;
  std::size_t length = 0;
  std::size_t silentInside = 0;  // silent samples between them: a gap
};

Sound soundIn(const std::vector<std::int16_t>& samples);

// The frequency of the square wave in [from, from + count), from its zero
// crossings: the half-waves between the first and the last crossing.
double frequencyAt(const Samples& samples, std::size_t from, std::size_t count);

// How many samples `periods` of the time base take.
std::size_t samplesOf(const Samples& samples, double periods);

// A test failure unless the sound lasts `periods`, within one period either
// way: where a period begins is rounded to a sample.
void expectPeriods(const Samples& samples, const Sound& sound, std::size_t periods);

}  // namespace vornellumbrik::test
