// The software path's operations for the power function: log2 x, 2^f - 1 and
// scaling by a power of two. The transcendental ones are evaluated in 128-bit
// fixed point, far wider than the 64 bits they are rounded to, so that the
// result is the correctly rounded one but in the rarest near-halfway cases.
#include <algorithm>

#include "numeric/softfloat_internals.h"

namespace vornellumbrik::softfloat {
namespace {

// Bit 63 of the significand of the square root of 2, so that the reduced
// argument m of log2 lies within [sqrt(1/2), sqrt(2)].
constexpr std::uint64_t kSqrt2Significand = 0xB504F333F9DE6484U;

constexpr int leadingZeros(u128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  return high != 0 ? std::countl_zero(high)
                   : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

// Sum of w^n / (2n + 1) for n >= 0, scaled by 2^126; w = z^2 scaled by 2^128,
// requires w < 2^-4 (|z| < 1/4), where 27 terms reach below 2^-128.
u128 atanhSeries(u128 w) {
  constexpr int kTerms = 27;
  const u128 one = u128{1} << 126;
  u128 sum = one / static_cast<unsigned>(2 * kTerms + 1);
  for (int n = kTerms - 1; n >= 0; --n) {
    sum = one / static_cast<unsigned>(2 * n + 1) + multiplyHigh(w, sum);
  }
  return sum;
}

// Sum of u^n / (n + 1)! for n >= 0, scaled by 2^125; u (signed, scaled by
// 2^125) requires |u| <= ln 2, where 32 terms reach below 2^-130.
u128 expm1Series(i128 u) {
  constexpr int kTerms = 32;
  const i128 one = i128{1} << 125;
  const bool negative = u < 0;
  const u128 magnitude = static_cast<u128>(negative ? -u : u);
  i128 sum = one;
  for (int n = kTerms; n >= 2; --n) {
    // sum stays within (0, 2), so the product of the magnitudes fits.
    const auto product = static_cast<i128>(multiplyHigh(magnitude, static_cast<u128>(sum)) << 3);
    sum = one + (negative ? -product : product) / n;
  }
  return static_cast<u128>(sum);
}

}  // namespace

// log2 x = e + log2 m with x = m * 2^e, m in [sqrt(1/2), sqrt(2)], and
// log2 m = (2 / ln 2) * atanh z, z = (m - 1) / (m + 1), |z| < 0.172.
Extended log2(Extended x, ExtendedFlags& flags) {
  if (isNaN(x)) return propagateNaN(x, flags);
  if (isZero(x)) {
    flags |= kFlagDivideByZero;
    return infinity(true);
  }
  if (x.negative()) {
    flags |= kFlagInvalid;
    return defaultNaN();
  }
  if (isInfinity(x)) return x;

  const Unpacked u = unpackNormalized(x);
  std::int32_t power = u.exponent - kExtendedBias;
  // m scaled by 2^64: the significand doubled, or halved into [1/2, 1).
  u128 m = u128{u.significand} << 1;
  if (u.significand > kSqrt2Significand) {
    m = u.significand;
    ++power;
  }
  const u128 one = u128{1} << 64;
  if (m == one) return integerToExtended(power);
  const bool below = m < one;
  const u128 d = below ? one - m : m - one;
  const u128 s = m + one;

  // z = d / s to 124 bits in two long divisions, then normalized:
  // z = zn * 2^-zExponent with bit 127 of zn set.
  const int k = leadingZeros(d);
  const u128 dividend = d << k;
  const u128 firstDigits = dividend / s;
  const u128 rest = ((dividend % s) << 62) / s;
  u128 zn = (firstDigits << 62) | rest;
  const int c = leadingZeros(zn);
  zn <<= c;
  const int zExponent = k + 62 + c;  // at least 130, as |z| < 1/4

  const int squareShift = 2 * zExponent - 256;
  const u128 w = squareShift >= 128 ? 0 : multiplyHigh(zn, zn) >> squareShift;
  // log2 m = z * series * (2 / ln 2) = r * 2^(4 - zExponent).
  const u128 r = multiplyHigh(multiplyHigh(zn, atanhSeries(w)), kTwoOverLn2) | 1U;

  if (power == 0) return normalizeRoundPack(below, 16514 - zExponent, r, flags);
  // e + log2 m in fixed point scaled by 2^112; its sign is the sign of e,
  // as |log2 m| <= 1/2.
  const int fractionShift = zExponent - 116;
  const u128 fraction = fractionShift >= 128 ? 1 : (r >> fractionShift) | 1U;
  const bool negative = power < 0;
  const u128 whole = static_cast<u128>(negative ? -power : power) << 112;
  const u128 total = negative == below ? whole + fraction : whole - fraction;
  return normalizeRoundPack(negative, kExtendedBias + 15, total, flags);
}

// 2^f - 1 = u * series(u) with u = f * ln 2, for |f| <= 1. Outside that
// range the operation is undefined and gives the default NaN.
Extended exp2Minus1(Extended f, ExtendedFlags& flags) {
  if (isNaN(f)) return propagateNaN(f, flags);
  if (isZero(f)) return f;
  const Unpacked u = unpackNormalized(f);
  if (u.exponent > kExtendedBias || (u.exponent == kExtendedBias && u.significand != kIntegerBit)) {
    flags |= kFlagInvalid;
    return defaultNaN();
  }
  // u = un * 2^(exponent - 16383 - 127).
  const u128 un = multiplyHigh(u128{u.significand} << 64, kLn2);
  const int shift = kExtendedBias + 2 - u.exponent;  // to the series' scale 2^125
  const auto fixedU = static_cast<i128>(shift >= 128 ? 0 : un >> shift);
  const u128 series = expm1Series(u.negative ? -fixedU : fixedU);
  const u128 r = multiplyHigh(un, series) | 1U;  // = |2^f - 1| * 2^(16383 + 124 - exponent)
  return normalizeRoundPack(u.negative, u.exponent + 3, r, flags);
}

Extended scale(Extended x, std::int32_t n, ExtendedFlags& flags) {
  if (isNaN(x)) return propagateNaN(x, flags);
  if (isZero(x) || isInfinity(x)) return x;
  const Unpacked u = unpackNormalized(x);
  // Beyond these bounds every value overflows or underflows to zero anyway.
  const std::int32_t bounded = std::clamp(n, -70000, 70000);
  return roundPack(u.negative, u.exponent + bounded, u128{u.significand} << 64, flags);
}

}  // namespace vornellumbrik::softfloat
