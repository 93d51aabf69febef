// The one rounding routine of the software working precision, and the x87
// rules for NaN results.
#include "numeric/softfloat_internals.h"

namespace vornellumbrik::softfloat {
namespace {

// Rounds high:low to the 64 bits of high, to nearest with ties to even, and
// returns the carry out of bit 63 (1 when all ones rounded up; high is then
// zero). Without branches: whether a result rounds up is as good as random.
std::uint64_t roundToNearestEven(std::uint64_t& high, std::uint64_t low) {
  const std::uint64_t roundUp =
      (low >> 63) & (static_cast<std::uint64_t>((low << 1) != 0) | (high & 1U));
  const u128 rounded = u128{high} + roundUp;
  high = static_cast<std::uint64_t>(rounded);
  return static_cast<std::uint64_t>(rounded >> 64);
}

}  // namespace

Extended roundPack(bool negative, std::int32_t exponent, u128 significand, ExtendedFlags& flags) {
  auto high = static_cast<std::uint64_t>(significand >> 64);
  auto low = static_cast<std::uint64_t>(significand);

  if (exponent <= 0) {
    // Below the normal range. The x87 finds a result tiny after rounding: only
    // when, rounded to 64 bits with an unbounded exponent, it is still below
    // the smallest normal value. Only the largest significand just below it,
    // rounded up, escapes.
    const bool tiny = exponent < 0 || high != ~std::uint64_t{0} || low < kIntegerBit;
    significand = shiftRightJam(significand, 1 - exponent);
    high = static_cast<std::uint64_t>(significand >> 64);
    low = static_cast<std::uint64_t>(significand);
    if (low != 0) {
      flags |= kFlagInexact;
      if (tiny) flags |= kFlagUnderflow;
    }
    roundToNearestEven(high, low);  // bit 63 is clear: no carry out
    // A significand rounded up into bit 63 is the smallest normal value.
    return pack(negative, (high & kIntegerBit) != 0 ? 1 : 0, high);
  }

  flags |= static_cast<ExtendedFlags>(static_cast<unsigned>(low != 0) * kFlagInexact);
  const std::uint64_t carry = roundToNearestEven(high, low);
  high |= carry << 63;  // all ones rounded up to the next power of two
  exponent += static_cast<std::int32_t>(carry);
  if (exponent >= kMaxExponent) {
    flags |= kFlagOverflow | kFlagInexact;
    return infinity(negative);
  }
  return pack(negative, exponent, high);
}

Extended propagateNaN(Extended a, ExtendedFlags& flags) {
  if (isSignalingNaN(a)) flags |= kFlagInvalid;
  return quiet(a);
}

Extended propagateNaN(Extended a, Extended b, ExtendedFlags& flags) {
  const bool nanA = isNaN(a);
  const bool nanB = isNaN(b);
  const bool signalingA = isSignalingNaN(a);
  const bool signalingB = isSignalingNaN(b);
  if (signalingA || signalingB) flags |= kFlagInvalid;
  if (!nanB) return quiet(a);
  if (!nanA) return quiet(b);
  // Of a quiet and a signalling NaN the quiet one wins; of two of a kind the
  // larger significand, and of equal significands the positive one.
  if (signalingA != signalingB) return signalingA ? b : a;
  if (a.significand != b.significand) return quiet(a.significand > b.significand ? a : b);
  return quiet(a.negative() ? b : a);
}

}  // namespace vornellumbrik::softfloat
