// Powers of ten in the working precision, kept as two read-only tables indexed
// by an octal digit d = 1..7 and an octal place j = 0, 1, 2: 10^(d*8^j) and
// 10^-(d*8^j), each the nearest double-extended value. The last place has only
// five entries (up to 10^320). A decimal exponent is applied as one product
// per non-zero octal digit of its magnitude, so at most three roundings.
#pragma once

#include <array>

#include "numeric/extended.h"

namespace vornellumbrik {

inline constexpr int kOctalPlaces = 3;
inline constexpr int kDigitsInLastPlace = 5;
// The largest exponent the tables reach: 5*64 + 7*8 + 7 = 383.
inline constexpr int kLargestPowerOfTen = kDigitsInLastPlace * 64 + 7 * 8 + 7;

using PowerOfTenTable = std::array<std::array<Extended, 7>, kOctalPlaces>;

// Slot [j][d-1]; the slots beyond the last place's five entries are zero.
extern const PowerOfTenTable kPowersOfTen;
extern const PowerOfTenTable kReciprocalPowersOfTen;

// 0.1, the nearest double-extended value (the same constant as 10^-1).
inline const Extended& oneTenth() {
  return kReciprocalPowersOfTen[0][0];
}

// x * 10^e: for each non-zero octal digit d of |e|, lowest first, one product
// with the table constant of its place, each rounded to the working precision.
// Requires |e| <= kLargestPowerOfTen.
Extended scaleByPowerOfTen(const ExtendedOps& ops, Extended x, int e, ExtendedFlags& flags);

}  // namespace vornellumbrik
