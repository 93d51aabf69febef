// The reference of the number text and the decimal scanner on MPFR.
// <cstdint> before <mpfr.h>: MPFR declares its intmax_t conversions then.
#include <cstdint>

#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "reference/reference.h"

// GCC 12 at -O3 warns of overlapping copies inside std::string's append,
// which cannot happen here (a false positive of its libstdc++ inlining).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace vornellumbrik::reference {
namespace {

constexpr mpfr_prec_t kWorking = 64;

// A scoped MPFR number.
class Number {
 public:
  explicit Number(mpfr_prec_t precision = kWorking) { mpfr_init2(x_, precision); }
  ~Number() { mpfr_clear(x_); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
  mpfr_ptr get() { return x_; }
  operator mpfr_ptr() { return x_; }  // NOLINT(google-explicit-constructor)

 private:
  mpfr_t x_;
};

// 10^n for n of either sign, correctly rounded to the working precision.
void powerOfTen(mpfr_ptr out, long n) {
  Number ten;
  mpfr_set_ui(ten, 10, MPFR_RNDN);
  mpfr_pow_si(out, ten, n, MPFR_RNDN);
}

// x *= 10^e, one working-precision product per non-zero octal digit of |e|.
void scaleByOctalDigits(mpfr_ptr x, long e) {
  const long magnitude = std::labs(e);
  long place = 1;
  for (long rest = magnitude; rest > 0; rest /= 8, place *= 8) {
    const long digit = rest % 8;
    if (digit == 0) continue;
    Number factor;
    powerOfTen(factor, e < 0 ? -digit * place : digit * place);
    mpfr_mul(x, x, factor, MPFR_RNDN);
  }
}

std::string withSign(bool negative, const std::string& body) {
  std::string text(1, negative ? '-' : ' ');
  text.append(body);
  return text;
}

}  // namespace

Expansion expansion(float value) {
  Number v;
  mpfr_set_flt(v, std::fabs(value), MPFR_RNDN);  // exact
  // v = 0.1b... * 2^x: the biased extended exponent is x - 1 + 16383, and the
  // top eight significand bits are floor(v * 2^(8 - x)).
  const long binary = mpfr_get_exp(v);
  const long biased = binary - 1 + 16383;
  Number top;
  mpfr_mul_2si(top, v, 8 - binary, MPFR_RNDN);
  const long m = mpfr_get_si(top, MPFR_RNDD);
  const long q = 19728 * biased + 77 * (biased / 256) + 154 * m - 323162868;
  const long k0 = q >= 0 ? q / 65536 : -((-q + 65535) / 65536);

  Number y;
  mpfr_set(y, v, MPFR_RNDN);
  scaleByOctalDigits(y, -k0);
  long k = k0;
  Number limit;  // 1 - 922 * 2^-64, exact in 64 bits
  mpfr_set_ui(limit, 1, MPFR_RNDN);
  Number offset;
  mpfr_set_ui_2exp(offset, 922, -64, MPFR_RNDN);
  mpfr_sub(limit, limit, offset, MPFR_RNDN);
  if (mpfr_cmp(y, limit) >= 0) {
    Number tenth;
    mpfr_set_ui(tenth, 1, MPFR_RNDN);
    mpfr_div_ui(tenth, tenth, 10, MPFR_RNDN);
    mpfr_mul(y, y, tenth, MPFR_RNDN);
    ++k;
  }
  // floor((y + offset) * 10^16), exactly.
  Number wide(256);
  mpfr_add(wide, y, offset, MPFR_RNDN);
  mpfr_mul_ui(wide, wide, 10000000000000000UL, MPFR_RNDN);
  mpfr_floor(wide, wide);
  std::uint64_t d = mpfr_get_uj(wide, MPFR_RNDN);
  assert(d >= 1000000000000000ULL && d < 10000000000000000ULL);
  long e = k - 16;
  while (d % 10 == 0) {
    d /= 10;
    ++e;
  }
  return {std::to_string(d), e};
}

std::string numberText(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits & 0x80000000U) != 0;
  if ((bits & 0x7F800000U) == 0x7F800000U) {
    const std::uint32_t fraction = bits & 0x7FFFFFU;
    if (fraction == 0) return withSign(negative, "1.#INF");
    return withSign(negative, bits == 0xFFC00000U ? "1.#IND" : "1.#NAN");
  }
  if (value == 0.0F) return " 0";
  const Expansion x = expansion(value);
  std::uint64_t d = std::stoull(x.digits);
  long e = x.exponent;

  // Display rounding on the integer: keep the top seven digits of the
  // zero-stripped expansion, half up on the eighth.
  while (d % 10 == 0) {
    d /= 10;
    ++e;
  }
  int n = 0;
  for (std::uint64_t t = d; t != 0; t /= 10) ++n;
  if (n > 7) {
    std::uint64_t scale = 1;
    for (int i = 0; i < n - 8; ++i) scale *= 10;
    const std::uint64_t eight = d / scale;  // the first eight digits
    d = eight / 10 + (eight % 10 >= 5 ? 1 : 0);
    e += n - 7;
  }
  while (d % 10 == 0) {
    d /= 10;
    ++e;
  }
  const std::string digits = std::to_string(d);
  n = static_cast<int>(digits.size());

  std::string body;
  if (e >= -7 && e + n <= 7) {
    const long p = e + n;
    if (p <= 0) {
      body.assign(1, '.').append(static_cast<std::size_t>(-p), '0').append(digits);
    } else if (p < n) {
      const auto before = static_cast<std::size_t>(p);
      body.assign(digits, 0, before).append(1, '.').append(digits, before);
    } else {
      body.assign(digits).append(static_cast<std::size_t>(p - n), '0');
    }
  } else {
    char exponent[32];
    std::snprintf(exponent, sizeof exponent, "E%+03ld", e + n - 1);
    body.assign(digits, 0, 1);
    if (n > 1) body.append(1, '.').append(digits, 1);
    body.append(exponent);
  }
  return withSign(negative, body);
}

DecimalValue decimalValue(const DecimalParts& parts) {
  DecimalValue result;
  const bool whole = !parts.digits.empty() && parts.pointIndex < 0 && !parts.exponentLetter;
  const auto first = parts.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    result.whole16 = result.whole32 = whole;
    return result;
  }
  const long pointAt =
      parts.pointIndex < 0 ? static_cast<long>(parts.digits.size()) : parts.pointIndex;
  const long firstAt = static_cast<long>(first);
  const long p = firstAt < pointAt ? pointAt - firstAt : -(firstAt - pointAt);
  std::string m = parts.digits.substr(first, 18);
  m.resize(18, '0');
  const long e = std::clamp<long>(parts.exponent + p - 18, -346, 314);

  Number x;
  mpfr_set_str(x, m.c_str(), 10, MPFR_RNDN);  // below 10^18: exact in 64 bits
  scaleByOctalDigits(x, e);
  Number largest;
  mpfr_set_d(largest, DBL_MAX, MPFR_RNDN);
  if (mpfr_cmp(x, largest) >= 0) {
    result.tooLarge = true;
    result.value = parts.negative ? -HUGE_VAL : HUGE_VAL;
    return result;
  }
  if (parts.negative) mpfr_neg(x, x, MPFR_RNDN);
  result.value = mpfr_get_d(x, MPFR_RNDN);
  if (whole) {
    result.whole32 = result.value >= -2147483648.0 && result.value <= 2147483647.0;
    result.whole16 = result.value >= -32768.0 && result.value <= 32767.0;
  }
  return result;
}

}  // namespace vornellumbrik::reference
