// Every power-of-ten constant recomputed from exact integers: the table entry
// must be the exact power (or its reciprocal) rounded to the nearest value with
// a 64-bit significand, ties to even.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "numeric/power_of_ten.h"

namespace vornellumbrik {
namespace {

// A non-negative integer, 32 bits a limb, lowest limb first.
class BigInteger {
 public:
  explicit BigInteger(std::uint32_t v) : limbs_{v} { trim(); }
  explicit BigInteger(std::vector<std::uint32_t> limbs) : limbs_(std::move(limbs)) { trim(); }

  static BigInteger powerOfTwo(int n) {
    BigInteger b(0);
    b.limbs_.assign(static_cast<std::size_t>(n / 32 + 1), 0);
    b.limbs_.back() = std::uint32_t{1} << (n % 32);
    return b;
  }

  void multiply(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * f + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  // Divides in place and returns the remainder.
  std::uint32_t divide(std::uint32_t d) {
    std::uint64_t rest = 0;
    for (auto it = limbs_.rbegin(); it != limbs_.rend(); ++it) {
      const std::uint64_t t = (rest << 32) | *it;
      *it = static_cast<std::uint32_t>(t / d);
      rest = t % d;
    }
    trim();
    return static_cast<std::uint32_t>(rest);
  }

  int bitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + 32 - __builtin_clz(limbs_.back());
  }
  bool bit(int i) const {
    const auto limb = static_cast<std::size_t>(i / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1U) != 0;
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// The nearest double-extended value to value * 2^scale, where `inexact` says
// that the exact number lies strictly above `value * 2^scale`.
Extended nearest(const BigInteger& value, int scale, bool inexact) {
  const int length = value.bitLength();
  EXPECT_GT(length, 66);  // the significand, the round bit and more
  std::uint64_t significand = 0;
  for (int i = length - 1; i >= length - 64; --i) significand = (significand << 1) | value.bit(i);
  const bool roundBit = value.bit(length - 65);
  bool sticky = inexact;
  for (int i = length - 66; i >= 0 && !sticky; --i) sticky = value.bit(i);
  int exponent = length - 1 + scale;
  if (roundBit && (sticky || (significand & 1U) != 0)) {
    if (++significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return Extended{significand, static_cast<std::uint16_t>(exponent + kExtendedBias)};
}

Extended exactPowerOfTen(int n) {
  BigInteger b = BigInteger::powerOfTwo(70);  // room below the significand; exact
  for (int i = 0; i < n; ++i) b.multiply(10);
  return nearest(b, -70, false);
}

Extended exactReciprocalPowerOfTen(int n) {
  // floor(2^s / 10^n) with a remainder: floor division by 10, n times, is
  // floor division by 10^n.
  const int s = 4 * n + 140;
  BigInteger b = BigInteger::powerOfTwo(s);
  bool inexact = false;
  for (int i = 0; i < n; ++i) inexact = b.divide(10) != 0 || inexact;
  return nearest(b, -s, inexact);
}

TEST(PowerOfTenTables, EveryEntryIsTheNearestExtendedValue) {
  for (int j = 0; j < kOctalPlaces; ++j) {
    for (int d = 1; d <= 7; ++d) {
      const auto& positive =
          kPowersOfTen[static_cast<std::size_t>(j)][static_cast<std::size_t>(d - 1)];
      const auto& negative =
          kReciprocalPowersOfTen[static_cast<std::size_t>(j)][static_cast<std::size_t>(d - 1)];
      int n = d;
      for (int i = 0; i < j; ++i) n *= 8;
      if (j == kOctalPlaces - 1 && d > kDigitsInLastPlace) {
        EXPECT_EQ(positive, Extended{}) << "slot beyond the table, 1e" << n;
        EXPECT_EQ(negative, Extended{}) << "slot beyond the table, 1e-" << n;
        continue;
      }
      EXPECT_EQ(positive, exactPowerOfTen(n)) << "1e" << n;
      EXPECT_EQ(negative, exactReciprocalPowerOfTen(n)) << "1e-" << n;
    }
  }
}

TEST(PowerOfTenTables, OneTenthIsTheNearestExtendedValue) {
  EXPECT_EQ(oneTenth(), exactReciprocalPowerOfTen(1));
}

TEST(PowerOfTenTables, TheExactRoundingBreaksTiesToEvenAndCarries) {
  // 70-bit numbers: 64 significand bits, the round bit, five bits below.
  struct Case {
    std::vector<std::uint32_t> limbs;
    bool inexact;
    Extended expected;
  } const cases[] = {
      // 2^69 + 2^5: a tie, the significand even: stays.
      {{0x20, 0, 0x20}, false, {0x8000000000000000ULL, kExtendedBias + 69}},
      // The same tie with a remainder beyond the bits: up.
      {{0x20, 0, 0x20}, true, {0x8000000000000001ULL, kExtendedBias + 69}},
      // 2^69 + 2^6 + 2^5: a tie, the significand odd: up to even.
      {{0x60, 0, 0x20}, false, {0x8000000000000002ULL, kExtendedBias + 69}},
      // 2^70 - 1: all ones round up and carry into the exponent.
      {{0xFFFFFFFF, 0xFFFFFFFF, 0x3F}, false, {0x8000000000000000ULL, kExtendedBias + 70}},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest(BigInteger(c.limbs), 0, c.inexact), c.expected);
}

// The scaling applies one rounded product per non-zero octal digit; the
// digits of 10^e whose octal form has several of them come out right.
TEST(PowerOfTenScaling, AppliesEachOctalDigitOnce) {
  const ExtendedOps& ops = activeExtendedOps();
  ExtendedFlags flags = 0;
  const Extended one = ops.fromInteger(1);
  struct Case {
    int e;
    std::int64_t expected;  // 10^e (exact in extended for e <= 27)
  } const cases[] = {{0, 1},         {1, 10},         {7, 10000000},
                     {8, 100000000}, {9, 1000000000}, {18, 1000000000000000000}};
  for (const auto& c : cases) {
    EXPECT_EQ(scaleByPowerOfTen(ops, one, c.e, flags), ops.fromInteger(c.expected)) << c.e;
  }
  // 10^-1 * 10 is not exactly 1 in every case, but 10 * 10^-1 applied as one
  // product of the table's 0.1 is that product, rounded once.
  const Extended ten = ops.fromInteger(10);
  EXPECT_EQ(scaleByPowerOfTen(ops, ten, -1, flags), resultOf(ops.multiply, ten, oneTenth(), flags));
  // e = -73 = octal 111: three products, lowest octal place first.
  Extended stepwise = resultOf(ops.multiply, one, kReciprocalPowersOfTen[0][0], flags);
  stepwise = resultOf(ops.multiply, stepwise, kReciprocalPowersOfTen[1][0], flags);
  stepwise = resultOf(ops.multiply, stepwise, kReciprocalPowersOfTen[2][0], flags);
  EXPECT_EQ(scaleByPowerOfTen(ops, one, -73, flags), stepwise);
}

}  // namespace
}  // namespace vornellumbrik
