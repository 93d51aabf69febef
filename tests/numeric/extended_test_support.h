// Helpers shared by the tests of the working precision: building values from
// their bits and printing them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/extended.h"

namespace vornellumbrik::testing {

constexpr Extended bits(std::uint16_t signExponent, std::uint64_t significand) {
  return Extended{significand, signExponent};
}

inline std::string hex(Extended x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(x.signExponent),
                static_cast<unsigned long long>(x.significand));
  return text;
}

inline std::string flagText(ExtendedFlags flags) {
  std::string text;
  if ((flags & kFlagInvalid) != 0) text += "I";
  if ((flags & kFlagDivideByZero) != 0) text += "Z";
  if ((flags & kFlagOverflow) != 0) text += "O";
  if ((flags & kFlagUnderflow) != 0) text += "U";
  if ((flags & kFlagInexact) != 0) text += "P";
  return text.empty() ? "-" : text;
}

}  // namespace vornellumbrik::testing
