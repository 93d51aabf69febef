// The PC BIOS's bell, the console's beep where the platform sounds it on the
// tone generator (a window, a web page): divisor 0533h (896 Hz) for 31/64 s,
// in periods of the tone time base.
#pragma once

#include <cstdint>

#include "platform/tone_generator.h"

namespace vornellumbrik::platform {

inline constexpr std::uint16_t kBellDivisor = 0x0533;
inline constexpr std::uint32_t kBellPeriods =
    static_cast<std::uint32_t>(31ULL * kTimerClockHz / (64ULL * kCountsPerPeriod));

}  // namespace vornellumbrik::platform
