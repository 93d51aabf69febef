// The number text against the MPFR reference: random singles from every
// binade, the subnormal ones included, and the neighbourhoods of the powers of
// ten where the decimal exponent estimate falls short, on each arithmetic path.
// VORNELLUMBRIK_REFERENCE_SAMPLES sets the samples per binade (default 1000).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/number_format.h"
#include "reference/reference.h"

namespace vornellumbrik {
namespace {

int samplesPerBinade() {
  const char* s = std::getenv("VORNELLUMBRIK_REFERENCE_SAMPLES");
  return s != nullptr ? std::atoi(s) : 1000;
}

std::vector<const ExtendedOps*> availablePaths() {
  std::vector<const ExtendedOps*> paths{&softwareExtendedOps()};
  if (const ExtendedOps* hardware = hardwareExtendedOps()) paths.push_back(hardware);
  return paths;
}

// Compares one value on every path; returns false on the first mismatch so
// that a broken build reports a handful of values, not millions.
bool agrees(float value) {
  const std::string expected = reference::numberText(value);
  const bool finiteNonZero = std::isfinite(value) && value != 0.0F;
  const reference::Expansion expansion =
      finiteNonZero ? reference::expansion(value) : reference::Expansion{};
  for (const ExtendedOps* ops : availablePaths()) {
    if (finiteNonZero) {
      // The 16 digits themselves, which the display rounding mostly hides.
      const DecimalForm form = decimalExpansion(value, *ops);
      if (std::string(form.digits.data(), form.count) != expansion.digits ||
          form.exponent != expansion.exponent) {
        ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint32_t>(value) << std::dec
                      << ": expansion " << std::string(form.digits.data(), form.count) << "e"
                      << form.exponent << ", reference " << expansion.digits << "e"
                      << expansion.exponent;
        return false;
      }
    }
    const std::string text(formatNumber(value, *ops).view());
    if (text != expected) {
      ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint32_t>(value) << " (" << value
                    << "): \"" << text << "\", reference \"" << expected << "\"";
      return false;
    }
  }
  return true;
}

TEST(NumberTextReference, RandomValuesFromEveryNormalBinade) {
  std::mt19937 random(20260101);
  auto next = [&random] { return static_cast<std::uint32_t>(random()); };
  int failures = 0;
  for (std::uint32_t exponent = 1; exponent <= 254 && failures < 10; ++exponent) {
    for (int i = 0; i < samplesPerBinade(); ++i) {
      const std::uint32_t bits = (next() & 0x807FFFFFU) | (exponent << 23);
      if (!agrees(std::bit_cast<float>(bits)) && ++failures >= 10) break;
    }
  }
}

TEST(NumberTextReference, RandomValuesFromEverySubnormalBinade) {
  std::mt19937 random(20260102);
  auto next = [&random] { return static_cast<std::uint32_t>(random()); };
  int failures = 0;
  for (int top = 0; top < 23 && failures < 10; ++top) {
    const std::uint32_t lead = 1U << top;
    for (int i = 0; i < samplesPerBinade(); ++i) {
      const std::uint32_t bits = lead | (next() & (lead - 1)) | (next() & 0x80000000U);
      if (!agrees(std::bit_cast<float>(bits)) && ++failures >= 10) break;
    }
  }
}

TEST(NumberTextReference, NeighbourhoodsOfThePowersOfTen) {
  int failures = 0;
  for (int k = -45; k <= 38 && failures < 10; ++k) {
    const float p = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
    const auto centre = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(p));
    for (std::int64_t b = std::max<std::int64_t>(1, centre - 64);
         b <= std::min<std::int64_t>(0x7F7FFFFF, centre + 64); ++b) {
      if (!agrees(std::bit_cast<float>(static_cast<std::uint32_t>(b))) && ++failures >= 10) break;
    }
  }
}

TEST(NumberTextReference, ZerosAndTheNonFiniteTexts) {
  for (std::uint32_t bits : {0x00000000U, 0x80000000U, 0x7F800000U, 0xFF800000U, 0xFFC00000U,
                             0x7FC00000U, 0x7FA00000U, 0xFFFFFFFFU, 0x7F7FFFFFU, 0xFF7FFFFFU}) {
    agrees(std::bit_cast<float>(bits));
  }
}

}  // namespace
}  // namespace vornellumbrik
