// Internals of the software working precision: the unpacked form of a
// double-extended value, the one round-and-pack routine every operation ends
// in, and the x87 rules for NaNs. Only the software path
// (extended_software*.cpp, softfloat_*.cpp) and its tests use these.
#pragma once

#include <bit>
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/int128.h"

namespace vornellumbrik::softfloat {

inline constexpr std::uint16_t kMaxExponent = 0x7FFF;  // infinities and NaNs
inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000U;
inline constexpr std::uint64_t kQuietBit = 0x4000000000000000U;

constexpr std::uint16_t signBits(bool negative) {
  return negative ? 0x8000U : 0U;
}

constexpr Extended pack(bool negative, int exponent, std::uint64_t significand) {
  return Extended{significand,
                  static_cast<std::uint16_t>(signBits(negative) | static_cast<unsigned>(exponent))};
}

// clang-format off
constexpr Extended zero(bool negative) { return pack(negative, 0, 0); }
constexpr Extended infinity(bool negative) { return pack(negative, kMaxExponent, kIntegerBit); }
// clang-format on
// The x87 "real indefinite": what an invalid operation gives when it is masked.
constexpr Extended defaultNaN() {
  return pack(true, kMaxExponent, 0xC000000000000000U);
}

constexpr bool isNaN(Extended x) {
  return x.biasedExponent() == kMaxExponent && (x.significand & ~kIntegerBit) != 0;
}
constexpr bool isSignalingNaN(Extended x) {
  return isNaN(x) && (x.significand & kQuietBit) == 0;
}
constexpr bool isInfinity(Extended x) {
  return x.biasedExponent() == kMaxExponent && (x.significand & ~kIntegerBit) == 0;
}
// clang-format off
constexpr bool isZero(Extended x) { return x.biasedExponent() == 0 && x.significand == 0; }
constexpr Extended quiet(Extended x) { return Extended{x.significand | kQuietBit, x.signExponent}; }
// clang-format on

// The result of an operation with a NaN operand, as the x87 makes it: a
// signalling NaN raises invalid; the result is the quieted NaN operand, or of
// two NaNs the one with the larger significand.
Extended propagateNaN(Extended a, Extended b, ExtendedFlags& flags);
Extended propagateNaN(Extended a, ExtendedFlags& flags);

// ln 2 and 2 / ln 2 as 128-bit fixed-point numbers (scaled by 2^128 and 2^126),
// truncated; the unit tests recompute them from series.
inline constexpr u128 kLn2 = (u128{0xB17217F7D1CF79ABU} << 64) | 0xC9E3B39803F2F6AFU;
inline constexpr u128 kTwoOverLn2 = (u128{0xB8AA3B295C17F0BBU} << 64) | 0xBE87FED0691D3E88U;

// The operations for the power function (extended_software_power.cpp).
Extended log2(Extended x, ExtendedFlags& flags);
Extended exp2Minus1(Extended f, ExtendedFlags& flags);
Extended scale(Extended x, std::int32_t n, ExtendedFlags& flags);

// A finite non-zero value as a normalized significand (bit 63 set) and an
// exponent that may go below 1 for a subnormal.
struct Unpacked {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};
// Requires a finite non-zero x.
inline Unpacked unpackNormalized(Extended x) {
  if (x.biasedExponent() != 0) return Unpacked{x.negative(), x.biasedExponent(), x.significand};
  // A subnormal: the leading-zero count is paid only here.
  const int shift = std::countl_zero(x.significand);
  return Unpacked{x.negative(), 1 - shift, x.significand << shift};
}

// Rounds the value significand * 2^(exponent - 16383 - 127) to the working
// precision, to nearest with ties to even, and packs it; the significand has
// bit 127 set, and any bit lost before the call must have been ORed into its
// lowest bit. Raises overflow, underflow (tiny and inexact) and inexact.
Extended roundPack(bool negative, std::int32_t exponent, u128 significand, ExtendedFlags& flags);

// The same for a significand with any leading bit; zero gives a signed zero.
inline Extended normalizeRoundPack(bool negative, std::int32_t exponent, u128 significand,
                                   ExtendedFlags& flags) {
  // Sums and products carry their leading bit at 127 or 126; only
  // cancellations and subnormals need the count of leading zeros.
  const auto high = static_cast<std::uint64_t>(significand >> 64);
  if ((high >> 63) != 0) return roundPack(negative, exponent, significand, flags);
  if ((high >> 62) != 0) return roundPack(negative, exponent - 1, significand << 1, flags);
  if (significand == 0) return zero(negative);
  const int shift = high != 0 ? std::countl_zero(high)
                              : 64 + std::countl_zero(static_cast<std::uint64_t>(significand));
  return roundPack(negative, exponent - shift, significand << shift, flags);
}

// A whole number, exactly.
constexpr Extended integerToExtended(std::int64_t value) {
  if (value == 0) return zero(false);
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  const int shift = std::countl_zero(magnitude);
  return pack(negative, kExtendedBias + 63 - shift, magnitude << shift);
}

// Shifts right by `count` bits, ORing every bit shifted out into the lowest
// bit, so that rounding still sees that something was lost.
constexpr u128 shiftRightJam(u128 value, std::int32_t count) {
  if (count <= 0) return value;
  if (count >= 128) return value != 0 ? 1 : 0;
  return (value >> count) | ((value << (128 - count)) != 0 ? 1 : 0);
}
constexpr std::uint64_t shiftRightJam(std::uint64_t value, std::int32_t count) {
  if (count <= 0) return value;
  if (count >= 64) return value != 0 ? 1 : 0;
  const std::uint64_t lost = value & ((std::uint64_t{1} << count) - 1);
  return (value >> count) | (lost != 0 ? 1U : 0U);
}

// The high 128 bits of the product of two 128-bit numbers.
constexpr u128 multiplyHigh(u128 a, u128 b) {
  const u128 aHigh = a >> 64;
  const u128 aLow = static_cast<std::uint64_t>(a);
  const u128 bHigh = b >> 64;
  const u128 bLow = static_cast<std::uint64_t>(b);
  const u128 lowLow = aLow * bLow;
  const u128 highLow = aHigh * bLow;
  const u128 lowHigh = aLow * bHigh;
  const u128 middle =
      (lowLow >> 64) + static_cast<std::uint64_t>(highLow) + static_cast<std::uint64_t>(lowHigh);
  return aHigh * bHigh + (highLow >> 64) + (lowHigh >> 64) + (middle >> 64);
}

}  // namespace vornellumbrik::softfloat
