// The square wave of the PC's tone generator, rendered into samples. Integer
// work only, exact over any length of run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/tone_generator.h"

namespace vornellumbrik::platform {

// The generator's square wave of kTimerClockHz / divisor Hz. The phase runs on
// across a change of divisor, so consecutive tones join without a click. A
// tone at or above half the sample rate cannot be rendered and is inaudible
// anyway (frequency 0 of playTone is a 66 kHz tone): it renders as silence.
class SquareWave {
 public:
  static constexpr std::int16_t kAmplitude = 6000;

  explicit SquareWave(std::uint32_t sampleRate) : sampleRate_(sampleRate) {}

  void setDivisor(std::uint16_t divisor) {
    if (divisor == divisor_ && step_ != 0) return;
    divisor_ = divisor;
    // A divisor of 0 counts as 65536, as the timer chip takes it.
    const std::uint64_t counts = divisor == 0 ? 65536U : divisor;
    const std::uint64_t wave = counts * sampleRate_;  // one cycle, in clock counts x rate
    audible_ = 2U * static_cast<std::uint64_t>(kTimerClockHz) < wave;
    // The phase is a 32-bit fraction of one cycle.
    step_ =
        audible_
            ? static_cast<std::uint32_t>((static_cast<std::uint64_t>(kTimerClockHz) << 32) / wave)
            : 1U;
  }

  // Fills `out` with `count` samples: the wave, or silence with the speaker
  // off. Returns whether it was the wave.
  bool render(std::int16_t* out, std::size_t count, bool speakerOn) {
    if (!speakerOn || !audible_) {
      for (std::size_t i = 0; i < count; ++i) out[i] = 0;
      return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = (phase_ & 0x8000'0000U) == 0 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
      phase_ += step_;
    }
    return count > 0;
  }

 private:
  std::uint32_t sampleRate_;
  std::uint16_t divisor_ = 0;
  std::uint32_t step_ = 0;
  std::uint32_t phase_ = 0;
  bool audible_ = false;
};

}  // namespace vornellumbrik::platform
