// The display text of a number: whole texts for stored values, then each stage
// on its own where a stage has rules the whole texts do not reach. Every case
// runs on each arithmetic path the machine has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "numeric/bit_cast.h"
#include "numeric/number_format.h"

namespace vornellumbrik {
namespace {

std::vector<const ExtendedOps*> availablePaths() {
  std::vector<const ExtendedOps*> paths{&softwareExtendedOps()};
  if (const ExtendedOps* hardware = hardwareExtendedOps()) paths.push_back(hardware);
  return paths;
}

std::string textOf(float value, const ExtendedOps& ops) {
  return std::string(formatNumber(value, ops).view());
}

float fromBits(std::uint32_t bits) {
  return vornellumbrik::bitCast<float>(bits);
}

struct TextCase {
  float value;  // the stored single nearest to the literal
  const char* text;
};

// The stored values of the dialogue's results and the layout boundaries.
const TextCase kTexts[] = {
    {0.0F, " 0"},
    {-0.0F, " 0"},  // -0 has a blank sign place
    {2200.0F, " 2200"},
    {-2.5F, "-2.5"},
    {123.456F, " 123.456"},
    {1833.333F, " 1833.333"},
    {1234567.0F, " 1234567"},
    {1000000.0F, " 1000000"},
    {9999999.0F, " 9999999"},
    {10000000.0F, " 1E+07"},
    {12345678.0F, " 1.234568E+07"},
    {99999992.0F, " 9.999999E+07"},
    {0.4545455F, " .4545455"},
    {0.12345678F, " .1234568"},
    {-0.12345675F, "-.1234567"},  // stored -0.12345674634: the eighth digit is 4
    {0.1F, " .1"},
    {0.01F, " .01"},  // stored 0.00999999978: seven nines carry into "1"
    {0.0123456F, " .0123456"},
    {0.01234567F, " 1.234567E-02"},
    {12.0F / 220.0F, " 5.454545E-02"},
    {3.2E-5F, " .000032"},
    {1E-7F, " .0000001"},
    {1.5E-7F, " 1.5E-07"},
    {1E-8F, " 1E-08"},
    {-1E-10F, "-1E-10"},
    {3.4028235E+38F, " 3.402823E+38"},
    {fromBits(0x00000001), " 1.401298E-45"},  // the smallest subnormal
    {fromBits(0x80000001), "-1.401298E-45"},
    {fromBits(0x007FFFFF), " 1.175494E-38"},  // the largest subnormal
    {823.99994F, " 823.9999"},
    {0.16815577F, " .1681558"},
    {9.999946E-41F, " 9.999946E-41"},
    {1.0F, " 1"},
    {10.0F, " 10"},
    {-1E+30F, "-1E+30"},
    {16777216.0F, " 1.677722E+07"},
    {9999999.5F, " 1E+07"},  // stored 1E7 exactly
    {999999.94F, " 999999.9"},
    {0.99999994F, " .9999999"},  // the largest single below 1: 0.99999994039...
    {1.9999996F, " 2"},          // stored 1.99999964237: a carry through six nines into the 1
    {-1.9999996F, "-2"},
    {1.9999994F, " 1.999999"},  // stored 1.99999940395: the eighth digit is 4
};

TEST(NumberText, StoredValuesOnEveryPath) {
  for (const ExtendedOps* ops : availablePaths()) {
    for (const auto& c : kTexts) {
      EXPECT_EQ(textOf(c.value, *ops), c.text)
          << "bits 0x" << std::hex << vornellumbrik::bitCast<std::uint32_t>(c.value);
    }
  }
}

TEST(NumberText, NonFiniteValuesGetTheFiveCharacterTexts) {
  const TextCase cases[] = {
      {fromBits(0x7F800000), " 1.#INF"}, {fromBits(0xFF800000), "-1.#INF"},
      {fromBits(0xFFC00000), "-1.#IND"},                                     // the default NaN
      {fromBits(0x7FC00000), " 1.#NAN"},                                     // quiet, but positive
      {fromBits(0xFFC00001), "-1.#NAN"}, {fromBits(0x7F800001), " 1.#NAN"},  // signalling
  };
  for (const ExtendedOps* ops : availablePaths()) {
    for (const auto& c : cases) {
      EXPECT_EQ(textOf(c.value, *ops), c.text)
          << "bits 0x" << std::hex << vornellumbrik::bitCast<std::uint32_t>(c.value);
    }
  }
}

DecimalForm form(const char* digits, int exponent, bool negative = false) {
  DecimalForm f;
  f.negative = negative;
  f.count = static_cast<std::uint8_t>(std::strlen(digits));
  std::memcpy(f.digits.data(), digits, f.count);
  f.exponent = exponent;
  return f;
}

std::string digitsOf(const DecimalForm& f) {
  return std::string(f.digits.data(), f.count);
}

TEST(DecimalExpansion, SixteenDigitsBeforeTheDisplayRounding) {
  struct Case {
    float value;
    const char* digits;
    int exponent;
  } const cases[] = {
      {0.01F, "9999999776482582", -18},  // 0.00999999977648258209228515625
      {-0.12345675F, "123456746339798", -15},
      {1.0F, "1", 0},
      {2200.0F, "22", 2},
      {0.1F, "1000000014901161", -16},
      {fromBits(0x00000001), "1401298464324817", -60},
      // The k0 estimate one short: scaled to 1 or more, then taken down by 0.1.
      {1E+10F, "1", 10},
      {1E-10F, "1000000013351432", -25},
  };
  for (const ExtendedOps* ops : availablePaths()) {
    for (const auto& c : cases) {
      const DecimalForm f = decimalExpansion(c.value, *ops);
      EXPECT_EQ(digitsOf(f), c.digits) << c.value;
      EXPECT_EQ(f.exponent, c.exponent) << c.value;
      EXPECT_EQ(f.negative, c.value < 0) << c.value;
    }
  }
}

TEST(DisplayRounding, OnlyTheEighthDigitDecides) {
  struct Case {
    const char* digits;
    int exponent;
    const char* rounded;
    int roundedExponent;
  } const cases[] = {
      {"1234567", 0, "1234567", 0},              // seven digits: unchanged
      {"1234567499999999", -16, "1234567", -7},  // digits 9 to 16 play no part
      {"12345675", -8, "1234568", -7},           // a lone 5 rounds up
      {"12345679500000", -14, "1234568", -7},
      {"12999995", -8, "13", -2},         // the carry drops the nines
      {"99999995", -8, "1", 0},           // seven nines become "1"
      {"1999999642372131", -15, "2", 0},  // six nines carry into the leading digit
      {"9999999776482582", -18, "1", -2},
      {"12345004", -8, "12345", -5},  // trailing zeros after the cut go
      {"1000000014901161", -16, "1", -1},
      {"1#INF", -4, "1#INF", -4},  // the non-finite texts pass through
  };
  for (const auto& c : cases) {
    const DecimalForm f = roundForDisplay(form(c.digits, c.exponent, true));
    EXPECT_EQ(digitsOf(f), c.rounded) << c.digits;
    EXPECT_EQ(f.exponent, c.roundedExponent) << c.digits;
    EXPECT_TRUE(f.negative);
  }
}

TEST(Layout, PlainWithinSevenPlacesEachSideElseExponent) {
  struct Case {
    const char* digits;
    int exponent;
    bool negative;
    const char* text;
  } const cases[] = {
      {"0", 0, false, " 0"},
      {"5", -1, false, " .5"},
      {"1234567", -7, false, " .1234567"},  // p = 0
      {"1", -7, false, " .0000001"},        // e = -7 is the last plain place
      {"15", -8, false, " 1.5E-07"},        // e = -8
      {"1234567", -8, false, " 1.234567E-02"},
      {"123", -1, true, "-12.3"},    // 0 < p < n
      {"12", 5, false, " 1200000"},  // e + n = 7
      {"12", 6, false, " 1.2E+07"},  // e + n = 8
      {"1", 7, true, "-1E+07"},
      {"1", -100, false, " 1E-100"},  // a third exponent digit
      {"1234567", 93, false, " 1.234567E+99"},
      {"1#IND", -4, true, "-1.#IND"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(layOut(form(c.digits, c.exponent, c.negative)).view()), c.text)
        << c.digits << "e" << c.exponent;
  }
}

// The largest single below each power of ten in single range. Its decimal
// exponent estimate is its decade exactly, with no room above: an estimate one
// larger would leave a leading zero. About half of them round up into the next
// decade on display. Texts from the exact decimal values of the singles.
TEST(NumberText, TheLargestSingleBelowEachPowerOfTen) {
  struct Case {
    std::uint32_t bits;
    const char* text;
  };
  const Case cases[] = {
      {0x00000007, " 9.809089E-45"},  // 10^-44
      {0x00000047, " 9.949219E-44"},  // 10^-43
      {0x000002C9, " 9.991258E-43"},  // 10^-42
      {0x00001BE0, " 9.999666E-42"},  // 10^-41
      {0x000116C2, " 9.999946E-41"},  // 10^-40
      {0x000AE397, " 9.999988E-40"},  // 10^-39
      {0x006CE3EE, " 9.999999E-39"},  // 10^-38
      {0x02081CEA, " 1E-37"},         // 10^-37
      {0x03AA2424, " 9.999999E-37"},  // 10^-36
      {0x0554AD2D, " 9.999999E-36"},  // 10^-35
      {0x0704EC3C, " 9.999999E-35"},  // 10^-34
      {0x08A6274B, " 9.999999E-34"},  // 10^-33
      {0x0A4FB11E, " 1E-32"},         // 10^-32
      {0x0C01CEB3, " 1E-31"},         // 10^-31
      {0x0DA2425F, " 9.999999E-31"},  // 10^-30
      {0x0F4AD2F7, " 9.999999E-30"},  // 10^-29
      {0x10FD87B5, " 9.999999E-29"},  // 10^-28
      {0x129E74D1, " 9.999999E-28"},  // 10^-27
      {0x14461206, " 1E-26"},         // 10^-26
      {0x15F79687, " 1E-25"},         // 10^-25
      {0x179ABE14, " 9.999999E-25"},  // 10^-24
      {0x19416D9A, " 1E-23"},         // 10^-23
      {0x1AF1C900, " 1E-22"},         // 10^-22
      {0x1C971DA0, " 1E-21"},         // 10^-21
      {0x1E3CE508, " 1E-20"},         // 10^-20
      {0x1FEC1E4A, " 1E-19"},         // 10^-19
      {0x219392EE, " 9.999999E-19"},  // 10^-18
      {0x233877AA, " 1E-17"},         // 10^-17
      {0x24E69594, " 1E-16"},         // 10^-16
      {0x26901D7C, " 9.999999E-16"},  // 10^-15
      {0x283424DC, " 1E-14"},         // 10^-14
      {0x29E12E13, " 1E-13"},         // 10^-13
      {0x2B8CBCCC, " 1E-12"},         // 10^-12
      {0x2D2FEBFF, " 1E-11"},         // 10^-11
      {0x2EDBE6FE, " 9.999999E-11"},  // 10^-10
      {0x3089705F, " 1E-09"},         // 10^-9
      {0x322BCC77, " 1E-08"},         // 10^-8
      {0x33D6BF94, " 9.999999E-08"},  // 10^-7
      {0x358637BD, " .000001"},       // 10^-6
      {0x3727C5AC, " .00001"},        // 10^-5
      {0x38D1B717, " .0001"},         // 10^-4
      {0x3A83126E, " 9.999999E-04"},  // 10^-3
      {0x3C23D70A, " .01"},           // 10^-2
      {0x3DCCCCCC, " 9.999999E-02"},  // 10^-1
      {0x3F7FFFFF, " .9999999"},      // 10^0
      {0x411FFFFF, " 9.999999"},      // 10^1
      {0x42C7FFFF, " 99.99999"},      // 10^2
      {0x4479FFFF, " 999.9999"},      // 10^3
      {0x461C3FFF, " 9999.999"},      // 10^4
      {0x47C34FFF, " 99999.99"},      // 10^5
      {0x497423FF, " 999999.9"},      // 10^6
      {0x4B18967F, " 9999999"},       // 10^7
      {0x4CBEBC1F, " 9.999999E+07"},  // 10^8
      {0x4E6E6B27, " 9.999999E+08"},  // 10^9
      {0x501502F8, " 9.999999E+09"},  // 10^10
      {0x51BA43B7, " 1E+11"},         // 10^11
      {0x5368D4A5, " 1E+12"},         // 10^12
      {0x551184E7, " 1E+13"},         // 10^13
      {0x56B5E620, " 9.999999E+13"},  // 10^14
      {0x58635FA9, " 1E+15"},         // 10^15
      {0x5A0E1BC9, " 9.999999E+15"},  // 10^16
      {0x5BB1A2BC, " 1E+17"},         // 10^17
      {0x5D5E0B6B, " 1E+18"},         // 10^18
      {0x5F0AC723, " 1E+19"},         // 10^19
      {0x60AD78EB, " 9.999999E+19"},  // 10^20
      {0x6258D726, " 9.999999E+20"},  // 10^21
      {0x64078678, " 1E+22"},         // 10^22
      {0x65A96816, " 1E+23"},         // 10^23
      {0x6753C21B, " 9.999999E+23"},  // 10^24
      {0x69045951, " 1E+25"},         // 10^25
      {0x6AA56FA5, " 9.999999E+25"},  // 10^26
      {0x6C4ECB8F, " 1E+27"},         // 10^27
      {0x6E013F39, " 9.999999E+27"},  // 10^28
      {0x6FA18F07, " 9.999999E+28"},  // 10^29
      {0x7149F2C9, " 9.999999E+29"},  // 10^30
      {0x72FC6F7C, " 1E+31"},         // 10^31
      {0x749DC5AD, " 9.999999E+31"},  // 10^32
      {0x76453719, " 1E+33"},         // 10^33
      {0x77F684DF, " 1E+34"},         // 10^34
      {0x799A130B, " 9.999999E+34"},  // 10^35
      {0x7B4097CE, " 1E+36"},         // 10^36
      {0x7CF0BDC2, " 1E+37"},         // 10^37
      {0x7E967699, " 1E+38"},         // 10^38
  };
  for (const ExtendedOps* ops : availablePaths()) {
    for (const Case& c : cases) {
      EXPECT_EQ(textOf(fromBits(c.bits), *ops), c.text) << "bits 0x" << std::hex << c.bits;
      EXPECT_EQ(textOf(-fromBits(c.bits), *ops), "-" + std::string(c.text + 1))
          << "bits 0x" << std::hex << c.bits;
    }
  }
}

// Around every power of ten in single range the estimate of the decimal
// exponent is exact or one short; both ways the text must name the right
// decade. The single nearest 10^k and its neighbours, on every path.
TEST(NumberText, PowersOfTenAndTheirNeighbours) {
  for (const ExtendedOps* ops : availablePaths()) {
    for (int k = -45; k <= 38; ++k) {
      const float p = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
      for (float v : {std::nextafter(p, 0.0F), p,
                      std::nextafter(p, std::numeric_limits<float>::infinity())}) {
        if (v == 0.0F || std::isinf(v)) continue;
        const std::string text = textOf(v, *ops);
        const double back = std::strtod(text.c_str(), nullptr);
        // Seven digits keep the value within half a unit of the seventh digit
        // (and the subnormals, whose stored value is coarser, within that too).
        EXPECT_NEAR(back, static_cast<double>(v), 5.1E-7 * static_cast<double>(v))
            << "k=" << k << " text " << text;
      }
    }
  }
}

}  // namespace
}  // namespace vornellumbrik
