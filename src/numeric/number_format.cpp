// The display text of a number, in three stages: the decimal expansion to 16
// significant digits in the working precision, the display rounding to seven,
// and the layout in plain or exponent notation.
#include "numeric/number_format.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "numeric/bit_cast.h"
#include "numeric/int128.h"
#include "numeric/power_of_ten.h"

namespace vornellumbrik {
namespace {

// The rounding offset of the expansion, 922 * 2^-64: just under half a unit of
// the 16th digit, so a remainder of exactly half a unit rounds down.
constexpr std::uint64_t kRoundingOffset = 922;
// 1 - 922 * 2^-64, the largest scaled value whose expansion keeps k digits.
constexpr Extended kScaledLimit{0xFFFFFFFFFFFFFFFFULL - (kRoundingOffset - 1), kExtendedBias - 1};

constexpr int kExpansionDigits = 16;
constexpr int kDisplayDigits = 7;
constexpr int kFractionBits = 72;

DecimalForm fromText(bool negative, const char* text, int exponent) {
  DecimalForm form;
  form.negative = negative;
  form.count = static_cast<std::uint8_t>(std::strlen(text));
  std::memcpy(form.digits.data(), text, form.count);
  form.exponent = exponent;
  return form;
}

// An infinity or a NaN, which the arithmetic never lets through: its digit
// string is one of the five-character texts, with the point after the "1".
DecimalForm nonFiniteForm(std::uint32_t bits) {
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t fraction = bits & 0x7FFFFFU;
  const char* text = fraction == 0                         ? "1#INF"
                     : (negative && fraction == 0x400000U) ? "1#IND"  // the default NaN
                                                           : "1#NAN";
  return fromText(negative, text, 1 - 5);
}

// The magnitude of a finite non-zero single, widened exactly to the extended
// format (a subnormal single becomes a normal extended value).
Extended widenMagnitude(std::uint32_t bits) {
  const std::uint32_t field = (bits >> 23) & 0xFFU;
  const std::uint32_t fraction = bits & 0x7FFFFFU;
  assert(field != 0xFFU && (field != 0 || fraction != 0));
  if (field != 0) {
    return {std::uint64_t{0x800000U | fraction} << 40,
            static_cast<std::uint16_t>(static_cast<int>(field) - 127 + kExtendedBias)};
  }
  const int top = 31 - std::countl_zero(fraction);  // the leading bit: value = fraction * 2^-149
  return {std::uint64_t{fraction} << (63 - top),
          static_cast<std::uint16_t>(top - 149 + kExtendedBias)};
}

// Q / 65536 approximates log10 v + 1 from the biased exponent and the top
// eight significand bits; the result is the decimal exponent k of v
// (10^(k-1) <= v < 10^k) or one less.
int estimateDecimalExponent(Extended v) {
  const std::int32_t biased = v.biasedExponent();
  const auto top = static_cast<std::int32_t>(v.significand >> 56);
  assert(top >= 128 && top <= 255);
  const std::int32_t q = 19728 * biased + 77 * (biased / 256) + 154 * top - 323162868;
  return q >> 16;  // floor division, also for a negative q
}

// floor((y + 922 * 2^-64) * 10^16) as 16 ASCII digits, worked out exactly on
// a 72-bit fixed-point fraction. Requires 0.1 <= y + offset and
// y < 1 - 922 * 2^-64, so the first digit is not 0.
void sixteenDigits(Extended y, char* out) {
  const int shift = y.biasedExponent() - kExtendedBias + kFractionBits - 63;
  assert(shift >= 0 && shift <= kFractionBits - 64);
  [[maybe_unused]] const u128 one = u128{1} << kFractionBits;
  const u128 fraction =
      (u128{y.significand} << shift) + (u128{kRoundingOffset} << (kFractionBits - 64));
  assert(fraction < one);
  // One product with 10^16 (below 2^126) gives the integer part that sixteen
  // multiplications by ten, one digit each, would leave: both are exact.
  auto digits = static_cast<std::uint64_t>((fraction * 10000000000000000ULL) >> kFractionBits);
  assert(digits >= 1000000000000000ULL && digits < 10000000000000000ULL);
  // Two halves of eight digits, each worked in 32 bits.
  auto high = static_cast<std::uint32_t>(digits / 100000000U);
  auto low = static_cast<std::uint32_t>(digits % 100000000U);
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<char>('0' + high % 10);
    out[i + 8] = static_cast<char>('0' + low % 10);
    high /= 10;
    low /= 10;
  }
}

}  // namespace

DecimalForm decimalExpansion(float value, const ExtendedOps& ops) {
  const auto bits = bitCast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  if ((bits & 0x7F800000U) == 0x7F800000U) return nonFiniteForm(bits);
  if ((bits & 0x7FFFFFFFU) == 0) return fromText(false, "0", 0);

  // Every product of this stage is rounded to nearest with a 64-bit
  // significand; the flags it raises (inexact at most) do not matter here.
  // The widening and the comparison are exact and need no arithmetic.
  ExtendedFlags flags = 0;
  const Extended v = widenMagnitude(bits);

  // For singles |k0| <= 45: only the first two octal places of the tables
  // (10^+-1..7 and 10^+-8..56) are ever applied here.
  const int k0 = estimateDecimalExponent(v);
  Extended y = scaleByPowerOfTen(ops, v, -k0, flags);
  int k = k0;
  if (!magnitudeBelow(y, kScaledLimit)) {
    ops.multiply(y, oneTenth(), y, flags);
    ++k;
  }

  DecimalForm form;
  form.negative = negative;
  sixteenDigits(y, form.digits.data());
  int n = kExpansionDigits;
  while (form.digits[static_cast<std::size_t>(n - 1)] == '0') --n;
  form.count = static_cast<std::uint8_t>(n);
  form.exponent = k - n;
  return form;
}

DecimalForm decimalExpansion(float value) {
  return decimalExpansion(value, softwareExtendedOps());
}

// Only the eighth digit decides: half up in magnitude on the 16-digit
// expansion. A 9 that the carry overflows is dropped (the exponent grows)
// rather than written as 0; seven nines become "1".
DecimalForm roundForDisplay(DecimalForm form) {
  assert(form.count >= 1 && form.count <= kExpansionDigits);
  int n = form.count;
  if (n > kDisplayDigits) {
    const char eighth = form.digits[kDisplayDigits];
    form.exponent += n - kDisplayDigits;
    n = kDisplayDigits;
    if (eighth >= '5') {
      while (n > 0 && form.digits[static_cast<std::size_t>(n - 1)] == '9') {
        --n;
        ++form.exponent;
      }
      if (n == 0) {
        form.digits[0] = '1';
        n = 1;
      } else {
        ++form.digits[static_cast<std::size_t>(n - 1)];
      }
    }
  }
  while (n > 1 && form.digits[static_cast<std::size_t>(n - 1)] == '0') {
    --n;
    ++form.exponent;
  }
  form.count = static_cast<std::uint8_t>(n);
  return form;
}

// Plain notation when it needs at most seven digit places before the point
// and at most seven after it; exponent notation otherwise.
NumberText layOut(const DecimalForm& form) {
  assert(form.count >= 1 && form.count <= kDisplayDigits);
  NumberText text;
  std::size_t length = 0;
  auto put = [&](char c) { text.bytes[length++] = c; };
  const int n = form.count;
  const int e = form.exponent;
  const auto digit = [&](int i) { return form.digits[static_cast<std::size_t>(i)]; };

  put(form.negative ? '-' : ' ');
  if (e >= -kDisplayDigits && e + n <= kDisplayDigits) {
    const int p = e + n;  // digits before the point
    if (p <= 0) {
      put('.');
      for (int i = 0; i < -p; ++i) put('0');
      for (int i = 0; i < n; ++i) put(digit(i));
    } else if (p < n) {
      for (int i = 0; i < p; ++i) put(digit(i));
      put('.');
      for (int i = p; i < n; ++i) put(digit(i));
    } else {
      for (int i = 0; i < n; ++i) put(digit(i));
      for (int i = n; i < p; ++i) put('0');
    }
  } else {
    put(digit(0));
    if (n > 1) {
      put('.');
      for (int i = 1; i < n; ++i) put(digit(i));
    }
    const int x = e + n - 1;
    put('E');
    put(x < 0 ? '-' : '+');
    const int magnitude = x < 0 ? -x : x;
    if (magnitude >= 100) put(static_cast<char>('0' + magnitude / 100));
    put(static_cast<char>('0' + magnitude / 10 % 10));
    put(static_cast<char>('0' + magnitude % 10));
  }
  text.length = static_cast<std::uint8_t>(length);
  return text;
}

NumberText formatNumber(float value, const ExtendedOps& ops) {
  return layOut(roundForDisplay(decimalExpansion(value, ops)));
}

NumberText formatNumber(float value) {
  return formatNumber(value, softwareExtendedOps());
}

}  // namespace vornellumbrik
