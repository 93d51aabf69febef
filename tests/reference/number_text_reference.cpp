// The reference of the number text: the exact decimal value of the stored
// single, in whole numbers (GMP), rounded as the number text's steps say: to
// 16 significant digits, a remainder of half a unit or less rounding down,
// then half up at the eighth digit, then laid out. Nothing of the program's
// way of getting there (its exponent estimate, its scaling by table powers,
// its rounding offset) is repeated here.
#include <gmpxx.h>

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "numeric/bit_cast.h"
#include "reference/reference.h"

// GCC 12 at -O3 warns of overlapping copies inside std::string's append,
// which cannot happen here (a false positive of its libstdc++ inlining).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace vornellumbrik::reference {
namespace {

constexpr int kExpansionDigits = 16;

// The working precision's roundings on the way to the 16 digits (at most four
// products of a 64-bit significand, each within half a unit in the last place,
// that is under 2^-64 relative) move a scaled value below 1 by less than
// 4 * 2^-64 < 0.0022 units of its 16th digit; the program's offset just under
// half a unit moves the rounding point by 0.0002 more. Within this distance of
// half a unit either rounding is the steps' own.
constexpr long kNearHalfThousandths = 3;

// 10^n for 0 <= n <= 400, made once (also safe with threads), read after.
const mpz_class& powerOfTen(long n) {
  static const std::vector<mpz_class> powers = [] {
    std::vector<mpz_class> p(401);
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
  }();
  assert(n >= 0 && n < static_cast<long>(powers.size()));
  return powers[static_cast<std::size_t>(n)];
}

// A positive value as the exact fraction numerator / denominator.
struct Fraction {
  mpz_class numerator;
  mpz_class denominator;
};

// significand * 2^binary * 10^decimal, exactly.
Fraction exactly(std::uint32_t significand, long binary, long decimal) {
  Fraction f{significand, 1};
  if (binary >= 0) {
    f.numerator <<= static_cast<mp_bitcnt_t>(binary);
  } else {
    f.denominator <<= static_cast<mp_bitcnt_t>(-binary);
  }
  if (decimal >= 0) {
    f.numerator *= powerOfTen(decimal);
  } else {
    f.denominator *= powerOfTen(-decimal);
  }
  return f;
}

Expansion stripped(mpz_class digits, long exponent) {
  while (digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
  return {digits.get_str(), exponent};
}

std::string withSign(bool negative, const std::string& body) {
  std::string text(1, negative ? '-' : ' ');
  text.append(body);
  return text;
}

// Stages 2 and 3 on an expansion: half up at the eighth digit, then plain or
// exponent notation.
std::string textOf(bool negative, const Expansion& x) {
  std::string digits = x.digits;
  long e = x.exponent;
  if (digits.size() > 7) {
    mpz_class top(digits.substr(0, 7));
    if (digits[7] >= '5') top += 1;  // may become 10000000, eight digits
    e += static_cast<long>(digits.size()) - 7;
    const Expansion rounded = stripped(top, e);
    digits = rounded.digits;
    e = rounded.exponent;
  }
  const auto n = static_cast<long>(digits.size());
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

}  // namespace

ExactExpansion expansion(float value) {
  const auto bits = vornellumbrik::bitCast<std::uint32_t>(value);
  const std::uint32_t field = (bits >> 23) & 0xFFU;
  const std::uint32_t fraction = bits & 0x7FFFFFU;
  assert(field != 0xFFU && (field != 0 || fraction != 0));
  // v = significand * 2^binary, exactly.
  const std::uint32_t significand = field != 0 ? (fraction | 0x800000U) : fraction;
  const long binary = (field != 0 ? static_cast<long>(field) : 1L) - 150;

  // The decimal exponent k, 10^(k-1) <= v < 10^k, found by exact comparisons
  // from a first guess.
  long k = std::lround(std::floor(std::log10(std::fabs(static_cast<double>(value))))) + 1;
  const auto below = [&](long p) {  // v < 10^p
    const Fraction f = exactly(significand, binary, -p);
    return f.numerator < f.denominator;
  };
  while (!below(k)) ++k;
  while (below(k - 1)) --k;

  // v * 10^(16-k) lies in [10^15, 10^16): its whole part and remainder.
  const Fraction scaled = exactly(significand, binary, kExpansionDigits - k);
  mpz_class digits = scaled.numerator / scaled.denominator;
  const mpz_class twiceRemainder = 2 * (scaled.numerator - digits * scaled.denominator);
  const int half = cmp(twiceRemainder, scaled.denominator);  // remainder against half a unit
  const mpz_class distance = abs(twiceRemainder - scaled.denominator);  // 2 den |r - 1/2|
  const bool nearHalf = distance * 1000 < 2 * kNearHalfThousandths * scaled.denominator;

  const mpz_class down = digits;
  const mpz_class up = digits + 1;  // may be 10^16, which strips to "1"
  const long exponent = k - kExpansionDigits;
  ExactExpansion x;
  x.nearest = stripped(half > 0 ? up : down, exponent);
  if (nearHalf) x.alternative = stripped(half > 0 ? down : up, exponent);
  return x;
}

std::vector<std::string> numberTexts(float value) {
  const auto bits = vornellumbrik::bitCast<std::uint32_t>(value);
  const bool negative = (bits & 0x80000000U) != 0;
  if ((bits & 0x7F800000U) == 0x7F800000U) {
    const std::uint32_t fraction = bits & 0x7FFFFFU;
    if (fraction == 0) return {withSign(negative, "1.#INF")};
    return {withSign(negative, bits == 0xFFC00000U ? "1.#IND" : "1.#NAN")};
  }
  if (value == 0.0F) return {" 0"};
  const ExactExpansion x = expansion(value);
  std::vector<std::string> texts{textOf(negative, x.nearest)};
  if (x.alternative) {
    std::string other = textOf(negative, *x.alternative);
    if (other != texts.front()) texts.push_back(std::move(other));
  }
  return texts;
}

std::string numberText(float value) {
  return numberTexts(value).front();
}

bool acceptsText(float value, std::string_view text) {
  for (const std::string& t : numberTexts(value)) {
    if (t == text) return true;
  }
  return false;
}

}  // namespace vornellumbrik::reference
