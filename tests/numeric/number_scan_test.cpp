// The number scanner: decimal numbers with blanks, points and exponents, the
// 18-digit rule, the values beyond double range, and the radix numbers with
// their 16- and 32-bit reading. Every case runs on each arithmetic path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/number_scan.h"

namespace vornellumbrik {
namespace {

std::vector<const ExtendedOps*> availablePaths() {
  std::vector<const ExtendedOps*> paths{&softwareExtendedOps()};
  if (const ExtendedOps* hardware = hardwareExtendedOps()) paths.push_back(hardware);
  return paths;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct ScanCase {
  std::string_view text;
  double value;
  std::size_t stop;
  bool whole16 = false;
  bool whole32 = false;
  bool tooLarge = false;
};

void expectScan(const ScanCase& c, std::size_t start = 0) {
  for (const ExtendedOps* ops : availablePaths()) {
    const ScanResult r = scanNumber(c.text, start, *ops);
    const std::string_view label = c.text;
    EXPECT_EQ(r.value, c.value) << label;
    EXPECT_EQ(std::signbit(r.value), std::signbit(c.value)) << label;
    EXPECT_EQ(r.stop, c.stop) << label;
    EXPECT_EQ(r.whole16, c.whole16) << label;
    EXPECT_EQ(r.whole32, c.whole32) << label;
    EXPECT_EQ(r.tooLarge, c.tooLarge) << label;
  }
}

TEST(DecimalScan, MantissaSignAndExponent) {
  const ScanCase cases[] = {
      {"12", 12, 2, true, true},
      {"-3", -3, 2, true, true},
      {"+7", 7, 2, true, true},
      {"1e3", 1000, 3},
      {"1E3", 1000, 3},
      {"1d3", 1000, 3},
      {"1D+3", 1000, 4},
      {"25E-1", 2.5, 5},
      {"5.", 5, 2},
      {".5", 0.5, 2},
      {"0.5", 0.5, 3},
      {"-.25", -0.25, 4},
      {"1E", 1, 2},  // an exponent letter without digits is exponent 0
      {"1E+", 1, 3},
      {"1e-", 1, 3},
      {"0.001", 0.001, 5},
      {"123.456", 123.456, 7},
      {"220", 220, 3, true, true},
      {"12abc", 12, 2, true, true},
      {"12,3", 12, 2, true, true},
      {"32767", 32767, 5, true, true},
      {"32768", 32768, 5, false, true},
      {"-32768", -32768, 6, true, true},
      {"40000", 40000, 5, false, true},
      {"2147483647", 2147483647, 10, false, true},
      {"-2147483648", -2147483648.0, 11, false, true},
      {"2147483648", 2147483648.0, 10},  // beyond 32 bits: not whole
      {"5E0", 5, 3},                     // an exponent letter: not whole
      {"12.0", 12, 4},                   // a point: not whole
  };
  for (const auto& c : cases) expectScan(c);
}

TEST(DecimalScan, NoDigitsOrOnlyZerosGivePlusZero) {
  const ScanCase cases[] = {
      {"", 0, 0},
      {"-", 0, 1},
      {"+", 0, 1},
      {".", 0, 1},
      {"E5", 0, 2},
      {"-E-5", 0, 4},
      {"-0", 0, 2, true, true},  // whole, and +0
      {"-0.000e7", 0, 8},
      {"0000", 0, 4, true, true},
  };
  for (const auto& c : cases) expectScan(c);
}

TEST(DecimalScan, BlanksInsideTheNumberArePassedOver) {
  const ScanCase cases[] = {
      {"1 000", 1000, 5, true, true},
      {"- 5", -5, 3, true, true},
      {"1\t2\n3\r4", 1234, 7, true, true},
      {"12   %", 12, 5, true, true},  // the stop is the suffix after the blanks
      {"12   ", 12, 5, true, true},
      {"1 . 5 E - 1", 0.15, 11},
      {" 7", 7, 2, true, true},
      {"1 2,", 12, 3, true, true},
  };
  for (const auto& c : cases) expectScan(c);
}

TEST(DecimalScan, ASecondPointEndsTheMantissa) {
  const ScanCase cases[] = {
      {"1.2.3", 1.2, 3},  // left unread after a digit
      {"1..", 1, 2},
      {"..5", 0, 2},  // consumed when no digit came yet; the 5 stops
      {".E5", 0, 3},
  };
  for (const auto& c : cases) expectScan(c);
}

TEST(DecimalScan, EighteenSignificantDigitsAndThePointPlace) {
  for (const ExtendedOps* ops : availablePaths()) {
    // Digits after the 18th are ignored but still count for the point.
    const double a = scanNumber("1234567890123456789", 0, *ops).value;
    EXPECT_EQ(a, scanNumber("1234567890123456780", 0, *ops).value);
    EXPECT_EQ(a, scanNumber("123456789012345678E1", 0, *ops).value);
    // 9007199254740993 lies halfway between two doubles: an 18th digit above
    // it rounds up, a 19th is not seen and the tie goes to even.
    EXPECT_EQ(scanNumber("9007199254740993.01", 0, *ops).value, 9007199254740994.0);
    EXPECT_EQ(scanNumber("9007199254740993.001", 0, *ops).value, 9007199254740992.0);
    EXPECT_EQ(scanNumber("1.234567890123456789", 0, *ops).value,
              scanNumber("1.23456789012345678", 0, *ops).value);
    // Leading zeros are not significant, before or after the point.
    EXPECT_EQ(scanNumber("0000000000000000000012", 0, *ops).value, 12);
    EXPECT_EQ(scanNumber("0.000000000000000000000123456789012345678999", 0, *ops).value,
              scanNumber("1.23456789012345678E-22", 0, *ops).value);
    // A whole number of many digits is beyond 32 bits and not whole.
    const ScanResult big = scanNumber("12345678901234567890123", 0, *ops);
    EXPECT_FALSE(big.whole32);
    EXPECT_EQ(big.stop, 23U);
  }
}

TEST(DecimalScan, ScalingRoundsEachProductToTheWorkingPrecision) {
  // The value comes out of at most three table products and one rounding to
  // double, so it lies within one unit of the last place of the nearest
  // double; for short texts it is the nearest double itself.
  const char* texts[] = {"0.1",   "3.14159", "1E22",     "1E-22",    "6.02214076E23",
                         "1E300", "1E-300",  "2.2E-308", "4.9E-324", "123456789012345678"};
  for (const ExtendedOps* ops : availablePaths()) {
    for (const char* t : texts) {
      const double expected = std::strtod(t, nullptr);
      const double v = scanNumber(t, 0, *ops).value;
      EXPECT_LE(std::fabs(v - expected), std::nextafter(expected, kInfinity) - expected) << t;
    }
    EXPECT_EQ(scanNumber("0.1", 0, *ops).value, 0.1);
    EXPECT_EQ(scanNumber("1E22", 0, *ops).value, 1E22);
  }
}

TEST(DecimalScan, ValuesAtAndBeyondTheLargestDouble) {
  const ScanCase cases[] = {
      {"1e40", 1E40, 4},  // the acceptance decides the single range
      {"-1e40", -1E40, 5},
      {"1e400", kInfinity, 5, false, false, true},
      {"-1e400", -kInfinity, 6, false, false, true},
      // The largest double is 1.7976931348623157081E308.
      {"1.79769313486231571E308", kInfinity, 23, false, false, true},
      {"1.7976931348623157E308", std::numeric_limits<double>::max(), 22},
      {"1E-400", 0, 6},
      {"-1E-400", -0.0, 7},
      {"1E32767", kInfinity, 7, false, false, true},
      {"1E99999", kInfinity, 7, false, false, true},  // the exponent stops growing at 32767
      {"1E-99999", 0, 8},
      {"1e-50", 1E-50, 5},
  };
  for (const auto& c : cases) expectScan(c);
}

TEST(DecimalScan, ReadsAtMost255Characters) {
  // 300 digits: the number ends at the read limit, and its value counts the
  // digits up to it.
  const std::string digits(300, '1');
  for (const ExtendedOps* ops : availablePaths()) {
    const ScanResult r = scanNumber(digits, 0, *ops);
    EXPECT_EQ(r.stop, 255U);
    EXPECT_EQ(r.value, scanNumber("111111111111111111E237", 0, *ops).value);
  }
}

TEST(DecimalScan, StartsAtTheGivenIndex) {
  for (const ExtendedOps* ops : availablePaths()) {
    const ScanResult r = scanNumber("ab-12 x", 2, *ops);
    EXPECT_EQ(r.value, -12);
    EXPECT_EQ(r.stop, 6U);
  }
}

TEST(RadixScan, HexAndOctal) {
  const ScanCase cases[] = {
      {"&H1F", 31, 4, true, true},
      {"&h1f", 31, 4, true, true},
      {"&HFFFF", -1, 6, true, true},       // 16 bits read as two's complement
      {"&HFFFF&", 65535, 6, false, true},  // the "&" suffix asks for 32 bits
      {"&H8000", -32768, 6, true, true},
      {"&H7FFF", 32767, 6, true, true},
      {"&H10000", 65536, 7, false, true},
      {"&H7FFFFFFF", 2147483647, 10, false, true},
      {"&HFFFFFFFF", -1, 10},  // 4294967295 is beyond the signed range
      {"&H80000000", -2147483648.0, 10},
      {"&H-80000000", -2147483648.0, 11, false, true},
      {"&H-1", -1, 4, true, true},
      {"&H-FFFF", -65535, 7, false, true},
      {"&H+A", 10, 4, true, true},
      {"&17", 15, 3, true, true},  // any other character: octal
      {"&O17", 15, 4, true, true},
      {"&o17", 15, 4, true, true},
      {"&-17", -15, 4, true, true},
      {"&O177777", -1, 8, true, true},
      {"&18", 1, 2, true, true},  // 8 is no octal digit
      {"&HFG", 15, 3, true, true},
      {"&H000000000000001", 1, 17, true, true},  // leading zeros never overflow
  };
  for (const auto& c : cases) expectScan(c);
}

TEST(RadixScan, NoDigitsGiveZeroThatIsNotWhole) {
  const ScanCase cases[] = {
      {"&H", 0, 2},  {"&", 0, 1},     {"&O", 0, 2},
      {"&H-", 0, 3}, {"&H 1F", 0, 2},  // blanks are not passed over: the scan stops at the blank
      {"&Hx", 0, 2},
  };
  for (const auto& c : cases) expectScan(c);
}

TEST(RadixScan, DigitsBeyondThirtyTwoBitsAreTooLarge) {
  const ScanCase cases[] = {
      {"&H100000000", kInfinity, 11, false, false, true},
      {"&H-100000000", -kInfinity, 12, false, false, true},
      {"&O40000000000", kInfinity, 13, false, false, true},
      {"&HFFFFFFFFFF&", kInfinity, 12, false, false, true},
  };
  for (const auto& c : cases) expectScan(c);
}

}  // namespace
}  // namespace vornellumbrik
