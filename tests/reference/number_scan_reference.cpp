// The reference of the decimal scanner on MPFR: each rounding of the working
// precision is one correctly rounded MPFR operation, and the powers of ten are
// computed by MPFR rather than taken from the program's tables.
// <cstdint> before <mpfr.h>: MPFR declares its intmax_t conversions then.
#include <cstdint>

#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "reference/reference.h"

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

}  // namespace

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
