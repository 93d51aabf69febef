// The one magnitude comparison of the number scanner and the number text: the
// raw fields of positive normal values order them, the exponent before the
// significand, exactly as the arithmetic's own comparison does; a value is
// never below itself (the scanner's limit is "at least the largest double").
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "numeric/extended.h"

namespace vornellumbrik {
namespace {

constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;

TEST(MagnitudeBelow, OrdersByTheExponentThenTheSignificand) {
  struct Case {
    const char* what;
    Extended a;
    Extended b;
    bool below;
  };
  const Extended one{kIntegerBit, kExtendedBias};
  const Extended largestDouble{0xFFFFFFFFFFFFF800ULL, kExtendedBias + 1023};
  const Case cases[] = {
      {"equal values", one, one, false},
      {"the largest double and itself", largestDouble, largestDouble, false},
      {"a smaller exponent", one, Extended{kIntegerBit, kExtendedBias + 1}, true},
      {"a larger exponent", Extended{kIntegerBit, kExtendedBias + 1}, one, false},
      {"the exponent outweighs the significand", Extended{~0ULL, kExtendedBias},
       Extended{kIntegerBit, kExtendedBias + 1}, true},
      {"one unit less in the last place", Extended{kIntegerBit, kExtendedBias},
       Extended{kIntegerBit | 1, kExtendedBias}, true},
      {"one unit more in the last place", Extended{kIntegerBit | 1, kExtendedBias}, one, false},
  };
  for (const Case& c : cases) EXPECT_EQ(magnitudeBelow(c.a, c.b), c.below) << c.what;
}

TEST(MagnitudeBelow, AgreesWithTheArithmeticsComparison) {
  std::mt19937_64 random(20240611);
  const ExtendedOps& ops = softwareExtendedOps();
  for (int i = 0; i < 20000; ++i) {
    // Exponents close together, so that the significands often decide.
    const auto exponent = static_cast<std::uint16_t>(1 + random() % 0x7FFD);
    const auto near = static_cast<std::uint16_t>(exponent + random() % 2);
    const Extended a{kIntegerBit | random(), exponent};
    const Extended b{kIntegerBit | (i % 3 == 0 ? a.significand : random()), near};
    ExtendedFlags flags = 0;
    EXPECT_EQ(magnitudeBelow(a, b), ops.compare(a, b, flags) == Ordering::less)
        << std::hex << a.significand << " " << a.signExponent << " / " << b.significand << " "
        << b.signExponent;
  }
}

}  // namespace
}  // namespace vornellumbrik
