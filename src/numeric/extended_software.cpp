// The working precision in software: the four operations, the comparison and
// the conversions, each ending in the shared round-and-pack routine, with the
// x87's results for the special operands so that both paths agree bit for bit.
#include <bit>
#include <type_traits>
#include <utility>

#include "numeric/bit_cast.h"
#include "numeric/extended.h"
#include "numeric/softfloat_internals.h"

namespace vornellumbrik {
namespace softfloat {
namespace {

// Subnormals and zeros sit at exponent 1 with their significand as it is:
// addition does not need them normalized.
std::int32_t additionExponent(Extended x) {
  return x.biasedExponent() == 0 ? 1 : x.biasedExponent();
}

Extended addOrSubtract(Extended a, Extended b, bool subtract, ExtendedFlags& flags) {
  const bool signA = a.negative();
  const bool signB = b.negative() != subtract;
  if (a.biasedExponent() == kMaxExponent || b.biasedExponent() == kMaxExponent) {
    if (isNaN(a) || isNaN(b)) return propagateNaN(a, b, flags);
    if (isInfinity(a)) {
      if (isInfinity(b) && signA != signB) {
        flags |= kFlagInvalid;
        return defaultNaN();
      }
      return a;
    }
    return infinity(signB);
  }

  // The operand of the larger magnitude first; both significands get one bit
  // of headroom for the carry of a sum.
  const std::int32_t expA = additionExponent(a);
  const std::int32_t expB = additionExponent(b);
  const u128 keyA = (static_cast<u128>(expA) << 64) | a.significand;
  const u128 keyB = (static_cast<u128>(expB) << 64) | b.significand;
  const bool swap = keyA < keyB;
  const std::int32_t bigExp = swap ? expB : expA;
  const std::int32_t smallExp = swap ? expA : expB;
  const u128 big = u128{swap ? b.significand : a.significand} << 63;
  // Shifted-out bits are jammed into the lowest bit; with 62 guard bits
  // below the 64 kept ones the sticky bit never reaches the rounding
  // position, and a difference of jammed values loses at most two leading
  // bits.
  const u128 small =
      shiftRightJam(u128{swap ? a.significand : b.significand} << 63, bigExp - smallExp);
  const bool sameSign = signA == signB;
  const u128 result = sameSign ? big + small : big - small;
  // x - x is +0 when rounding to nearest; -0 + -0 is -0.
  if (result == 0) return zero(sameSign && signA);
  return normalizeRoundPack(swap ? signB : signA, bigExp + 1, result, flags);
}

Extended add(Extended a, Extended b, ExtendedFlags& flags) {
  return addOrSubtract(a, b, false, flags);
}
Extended subtract(Extended a, Extended b, ExtendedFlags& flags) {
  return addOrSubtract(a, b, true, flags);
}

Extended multiply(Extended a, Extended b, ExtendedFlags& flags) {
  const bool negative = a.negative() != b.negative();
  if (a.biasedExponent() == kMaxExponent || b.biasedExponent() == kMaxExponent) {
    if (isNaN(a) || isNaN(b)) return propagateNaN(a, b, flags);
    if (isZero(a) || isZero(b)) {
      flags |= kFlagInvalid;  // infinity times zero
      return defaultNaN();
    }
    return infinity(negative);
  }
  if (isZero(a) || isZero(b)) return zero(negative);
  const Unpacked ua = unpackNormalized(a);
  const Unpacked ub = unpackNormalized(b);
  const u128 product = u128{ua.significand} * ub.significand;
  return normalizeRoundPack(negative, ua.exponent + ub.exponent - kExtendedBias + 1, product,
                            flags);
}

Extended divide(Extended a, Extended b, ExtendedFlags& flags) {
  const bool negative = a.negative() != b.negative();
  if (a.biasedExponent() == kMaxExponent || b.biasedExponent() == kMaxExponent) {
    if (isNaN(a) || isNaN(b)) return propagateNaN(a, b, flags);
    if (isInfinity(a)) {
      if (isInfinity(b)) {
        flags |= kFlagInvalid;
        return defaultNaN();
      }
      return infinity(negative);
    }
    return zero(negative);  // finite / infinity
  }
  if (isZero(b)) {
    if (isZero(a)) {
      flags |= kFlagInvalid;
      return defaultNaN();
    }
    flags |= kFlagDivideByZero;
    return infinity(negative);
  }
  if (isZero(a)) return zero(negative);
  const Unpacked ua = unpackNormalized(a);
  const Unpacked ub = unpackNormalized(b);
  // 128 quotient bits in two long divisions; the first digit is below 2^64
  // because sigA * 2^63 < 2^64 * sigB. A non-zero remainder is the sticky bit.
  const u128 dividend = u128{ua.significand} << 63;
  const auto high = static_cast<std::uint64_t>(dividend / ub.significand);
  const u128 remainder = dividend % ub.significand;
  const u128 next = remainder << 64;
  const auto low = static_cast<std::uint64_t>(next / ub.significand);
  const bool sticky = next % ub.significand != 0;
  const u128 quotient = (u128{high} << 64) | low | (sticky ? 1U : 0U);
  return normalizeRoundPack(negative, ua.exponent - ub.exponent + kExtendedBias, quotient, flags);
}

Ordering compare(Extended a, Extended b, ExtendedFlags& flags) {
  if (isNaN(a) || isNaN(b)) {
    flags |= kFlagInvalid;  // an ordered comparison signals on every NaN
    return Ordering::unordered;
  }
  if (isZero(a) && isZero(b)) return Ordering::equal;
  if (a.negative() != b.negative()) return a.negative() ? Ordering::less : Ordering::greater;
  // Canonical encodings order as exponent, then significand.
  const u128 magA = (static_cast<u128>(a.biasedExponent()) << 64) | a.significand;
  const u128 magB = (static_cast<u128>(b.biasedExponent()) << 64) | b.significand;
  if (magA == magB) return Ordering::equal;
  return (magA < magB) != a.negative() ? Ordering::less : Ordering::greater;
}

// An IEEE binary format narrower than the working precision.
struct NarrowFormat {
  int fractionBits;  // stored fraction bits (the integer bit is implicit)
  int exponentBits;
  int bias;
  constexpr int maxExponent() const { return (1 << exponentBits) - 1; }  // infinities and NaNs
  constexpr int signShift() const { return fractionBits + exponentBits; }
};
inline constexpr NarrowFormat kSingle{23, 8, 127};
inline constexpr NarrowFormat kDouble{52, 11, 1023};

// Widens exactly; a signalling NaN is quieted and raises invalid, as the x87
// does when it loads one.
Extended widen(const NarrowFormat& format, std::uint64_t bits, ExtendedFlags& flags) {
  const auto fraction = bits & ((std::uint64_t{1} << format.fractionBits) - 1);
  const auto exponent = static_cast<int>((bits >> format.fractionBits) &
                                         static_cast<std::uint64_t>(format.maxExponent()));
  const bool negative = ((bits >> format.signShift()) & 1U) != 0;
  const int alignment = 63 - format.fractionBits;
  if (exponent == format.maxExponent()) {
    if (fraction == 0) return infinity(negative);
    return propagateNaN(pack(negative, kMaxExponent, kIntegerBit | (fraction << alignment)), flags);
  }
  if (exponent == 0) {
    if (fraction == 0) return zero(negative);
    const std::uint64_t significand = fraction << alignment;
    const int shift = std::countl_zero(significand);
    return pack(negative, 1 - format.bias + kExtendedBias - shift, significand << shift);
  }
  return pack(negative, exponent - format.bias + kExtendedBias,
              kIntegerBit | (fraction << alignment));
}

// Rounds to the narrow format, to nearest with ties to even, with the x87's
// flags: overflow with inexact, underflow when tiny after rounding and inexact.
std::uint64_t narrow(const NarrowFormat& format, Extended x, ExtendedFlags& flags) {
  const std::uint64_t sign = x.negative() ? std::uint64_t{1} << format.signShift() : 0;
  const std::uint64_t infinityBits = static_cast<std::uint64_t>(format.maxExponent())
                                     << format.fractionBits;
  const int drop = 63 - format.fractionBits;  // significand bits below the kept ones
  if (x.biasedExponent() == kMaxExponent) {
    if (isInfinity(x)) return sign | infinityBits;
    const Extended q = propagateNaN(x, flags);
    return sign | infinityBits | ((q.significand & ~kIntegerBit) >> drop);
  }
  if (isZero(x)) return sign;

  const Unpacked u = unpackNormalized(x);
  std::uint64_t significand = u.significand;
  std::int32_t exponent = u.exponent - kExtendedBias + format.bias;
  const std::uint64_t roundMask = (std::uint64_t{1} << drop) - 1;
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const std::uint64_t allKept = (std::uint64_t{1} << (format.fractionBits + 1)) - 1;
  bool tiny = false;
  if (exponent <= 0) {
    tiny = exponent < 0 || (significand >> drop) != allKept || (significand & roundMask) < half;
    significand = shiftRightJam(significand, 1 - exponent);
    exponent = 0;
  }
  const std::uint64_t roundBits = significand & roundMask;
  std::uint64_t kept = significand >> drop;
  if (roundBits != 0) {
    flags |= kFlagInexact;
    if (tiny) flags |= kFlagUnderflow;
  }
  if (roundBits > half || (roundBits == half && (kept & 1U) != 0)) ++kept;
  if (exponent == 0) return sign | kept;  // a carry into the integer place makes exponent 1
  // The integer bit of `kept` adds one to the exponent field; a carry out of
  // the significand adds it once more, up to the infinity pattern.
  const std::uint64_t bits =
      exponent >= format.maxExponent()
          ? infinityBits
          : (static_cast<std::uint64_t>(exponent - 1) << format.fractionBits) + kept;
  if (bits >= infinityBits) {
    flags |= kFlagOverflow | kFlagInexact;
    return sign | infinityBits;
  }
  return sign | bits;
}

Extended fromSingle(float value, ExtendedFlags& flags) {
  return widen(kSingle, bitCast<std::uint32_t>(value), flags);
}
Extended fromDouble(double value, ExtendedFlags& flags) {
  return widen(kDouble, bitCast<std::uint64_t>(value), flags);
}
Extended fromInteger(std::int64_t value) {
  return integerToExtended(value);
}

float toSingle(Extended value, ExtendedFlags& flags) {
  return bitCast<float>(static_cast<std::uint32_t>(narrow(kSingle, value, flags)));
}
double toDouble(Extended value, ExtendedFlags& flags) {
  return bitCast<double>(narrow(kDouble, value, flags));
}

// To the nearest whole number, ties to even; a NaN, an infinity or a whole
// number out of range is invalid and gives the integer indefinite.
template <typename Int>
Int toInteger(Extended x, ExtendedFlags& flags) {
  constexpr auto kIndefinite = static_cast<Int>(std::uint64_t{1} << (sizeof(Int) * 8 - 1));
  constexpr std::uint64_t kLimit = std::uint64_t{1} << (sizeof(Int) * 8 - 1);
  if (x.biasedExponent() == kMaxExponent) {
    flags |= kFlagInvalid;
    return kIndefinite;
  }
  if (isZero(x)) return 0;
  const Unpacked u = unpackNormalized(x);
  const std::int32_t exponent =
      u.exponent - kExtendedBias;  // value = significand * 2^(exponent - 63)
  if (exponent >= 63) {
    flags |= kFlagInvalid;
    return kIndefinite;
  }
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;  // the part below the point, scaled so that one half is 2^63
  if (exponent < -1) {
    fraction = 1;  // below one half: rounds to zero
  } else if (exponent == -1) {
    fraction = u.significand;
  } else {
    const int shift = 63 - exponent;
    whole = u.significand >> shift;
    fraction = u.significand << (64 - shift);
  }
  if (fraction > kIntegerBit || (fraction == kIntegerBit && (whole & 1U) != 0)) ++whole;
  if (whole > (u.negative ? kLimit : kLimit - 1)) {
    flags |= kFlagInvalid;
    return kIndefinite;
  }
  if (fraction != 0) flags |= kFlagInexact;
  const std::uint64_t bits = u.negative ? ~whole + 1 : whole;
  return static_cast<Int>(bits);  // two's complement
}
// clang-format off
std::int16_t toInteger16(Extended x, ExtendedFlags& flags) { return toInteger<std::int16_t>(x, flags); }
std::int32_t toInteger32(Extended x, ExtendedFlags& flags) { return toInteger<std::int32_t>(x, flags); }
// clang-format on

// The table's form of an operation: the result through a reference, which
// may be one of the operands (they are copied first).
template <Extended (*Operation)(Extended, Extended, ExtendedFlags&)>
void into(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags) {
  result = Operation(a, b, flags);
}

}  // namespace
}  // namespace softfloat

const ExtendedOps& softwareExtendedOps() {
  using namespace softfloat;
  static constexpr ExtendedOps kOps{into<add>,       into<subtract>, into<multiply>, into<divide>,
                                    compare,         fromSingle,     fromDouble,     fromInteger,
                                    toSingle,        toDouble,       toInteger16,    toInteger32,
                                    softfloat::log2, exp2Minus1,     scale};
  return kOps;
}

}  // namespace vornellumbrik
