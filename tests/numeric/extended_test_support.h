// Helpers shared by the tests of the working precision: building values from
// their bits and printing them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "numeric/extended.h"

namespace vornellumbrik::test {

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

// Only canonical encodings are working values: the integer bit is set exactly
// when the exponent is not zero.
inline Extended canonical(Extended x) {
  if (x.biasedExponent() == 0) {
    x.significand &= ~0x8000000000000000U;
  } else {
    x.significand |= 0x8000000000000000U;
  }
  return x;
}

// Draws operands from every class a working value can be in.
//
// The draws are sequenced one statement at a time (never two in one
// expression or argument list, whose order the compiler chooses), so that a
// seed gives the same operands on every CPU.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : random_(seed) {}

  std::uint64_t word() { return random_(); }
  int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  std::uint16_t sign() { return (random_() & 1U) != 0 ? 0x8000U : 0U; }
  std::uint64_t shiftedWord() {
    const std::uint64_t w = word();
    return w >> below(64);
  }

  Extended normal(int exponent) {
    const std::uint16_t s = sign();
    return bits(static_cast<std::uint16_t>(s | exponent), significand());
  }

  // A significand with bit 63 set: random, or sparse, or with long runs of
  // ones or zeros, which reach the rounding boundaries.
  std::uint64_t significand() {
    switch (below(5)) {
      // clang-format off
      case 0: return shiftedWord() | 0x8000000000000000U;
      case 1: return ~shiftedWord() | 0x8000000000000000U;
      case 2: return 0x8000000000000000U | (std::uint64_t{1} << below(63));
      default: return word() | 0x8000000000000000U;
        // clang-format on
    }
  }

  Extended any() {
    switch (below(16)) {
      // clang-format off
      case 0: return bits(sign(), 0);                                                         // zero
      case 1: return bits(static_cast<std::uint16_t>(sign() | 0x7FFF), 0x8000000000000000U);  // infinity
      case 2: return nan();
      // clang-format on
      case 3: {  // subnormal
        const std::uint16_t s = sign();
        const std::uint64_t significandBits = significand();
        return bits(s, significandBits >> (1 + below(63)));
      }
      // clang-format off
      case 4: return normal(1 + below(70));                                  // near the bottom
      case 5: return normal(0x7FFE - below(70));                             // near the top
      case 6: return normal(16383 - 70 + below(140));                        // near one
      case 7: return bits(static_cast<std::uint16_t>(sign() | 0x7FFE), ~std::uint64_t{0});  // largest
      case 8: return small();
      default: return normal(1 + below(0x7FFE));
        // clang-format on
    }
  }

  Extended nan() {
    const std::uint64_t payload = shiftedWord() & 0x3FFFFFFFFFFFFFFFU;
    const std::uint64_t quiet = (word() & 1U) != 0 ? 0x4000000000000000U : 0;
    const std::uint64_t significandBits =
        0x8000000000000000U | quiet | (quiet == 0 && payload == 0 ? 1 : payload);
    return bits(static_cast<std::uint16_t>(sign() | 0x7FFF), significandBits);
  }

  // Whole numbers and short fractions: exact results, ties of integer rounding.
  Extended small() {
    const std::uint64_t significandBits = 0x8000000000000000U | ((word() >> 40) << 40);
    const std::uint16_t s = sign();
    return bits(static_cast<std::uint16_t>(s | (16383 + below(40) - 4)), significandBits);
  }

  // A partner for a: close in exponent (cancellation, carries), just beyond
  // the significand (ties and sticky bits), the same with bits flipped, or any.
  Extended partner(Extended a) {
    const int exponent = a.biasedExponent();
    switch (below(8)) {
      case 0: {
        const int e = exponent - below(3);
        const std::uint16_t s = sign();
        return bits(static_cast<std::uint16_t>(s | (e < 1 ? 1 : e)), significand());
      }
      case 1: {  // exactly half an ulp of a, or a little more or less
        const int e = exponent - 64 - below(3) + 1;
        if (e < 1 || exponent == 0x7FFF) return any();
        const std::uint64_t offsets[] = {0x8000000000000000U, 0x8000000000000001U,
                                         0xFFFFFFFFFFFFFFFFU};
        const std::uint16_t s = sign();
        return bits(static_cast<std::uint16_t>(s | e), offsets[below(3)]);
      }
      case 2: {
        const auto signFlip = static_cast<std::uint16_t>(below(2) * 0x8000);
        const std::uint64_t bitFlip = std::uint64_t{1} << below(64);
        const std::uint64_t lowFlip = word() & 3U;
        return canonical(bits(a.signExponent ^ signFlip, a.significand ^ bitFlip ^ lowFlip));
      }
      default:
        return any();
    }
  }

 private:
  std::mt19937_64 random_;
};

}  // namespace vornellumbrik::test
