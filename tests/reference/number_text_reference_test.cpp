// The number text against the MPFR reference: random singles from every
// binade, the subnormal ones included, and the neighbourhoods of the powers of
// ten where the decimal exponent estimate falls short, on each arithmetic path.
// VORNELLUMBRIK_REFERENCE_SAMPLES sets the samples per binade (default 1000).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "numeric/bit_cast.h"
#include "numeric/number_format.h"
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
  const bool finiteNonZero = std::isfinite(value) && value != 0.0F;
  const std::vector<std::string> texts = reference::numberTexts(value);
  const std::optional<reference::ExactExpansion> exact =
      finiteNonZero ? std::optional(reference::expansion(value)) : std::nullopt;
  for (const ExtendedOps* ops : availablePaths()) {
    if (exact) {
      // The 16 digits themselves, which the display rounding mostly hides.
      const DecimalForm form = decimalExpansion(value, *ops);
      const std::string digits(form.digits.data(), form.count);
      const auto same = [&](const reference::Expansion& x) {
        return x.digits == digits && x.exponent == form.exponent;
      };
      if (!same(exact->nearest) && !(exact->alternative && same(*exact->alternative))) {
        ADD_FAILURE() << "bits 0x" << std::hex << vornellumbrik::bitCast<std::uint32_t>(value)
                      << std::dec << ": expansion " << digits << "e" << form.exponent
                      << ", reference " << exact->nearest.digits << "e" << exact->nearest.exponent;
        return false;
      }
    }
    const std::string text(formatNumber(value, *ops).view());
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) {
      ADD_FAILURE() << "bits 0x" << std::hex << vornellumbrik::bitCast<std::uint32_t>(value) << " ("
                    << value << "): \"" << text << "\", reference \"" << texts.front() << "\"";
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
      if (!agrees(vornellumbrik::bitCast<float>(bits)) && ++failures >= 10) break;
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
      if (!agrees(vornellumbrik::bitCast<float>(bits)) && ++failures >= 10) break;
    }
  }
}

TEST(NumberTextReference, NeighbourhoodsOfThePowersOfTen) {
  int failures = 0;
  for (int k = -45; k <= 38 && failures < 10; ++k) {
    const float p = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
    const auto centre = static_cast<std::int64_t>(vornellumbrik::bitCast<std::uint32_t>(p));
    for (std::int64_t b = std::max<std::int64_t>(1, centre - 64);
         b <= std::min<std::int64_t>(0x7F7FFFFF, centre + 64); ++b) {
      if (!agrees(vornellumbrik::bitCast<float>(static_cast<std::uint32_t>(b))) && ++failures >= 10)
        break;
    }
  }
}

// The decimal exponent estimate depends only on the binary exponent and the
// top eight significand bits, so every single shares it with the others of its
// (exponent, top bits) group, and the decade of the group's values rises from
// its first single to its last. The first and last single of every group,
// and the singles on both sides of a power of ten inside one, thus meet every
// estimate the program makes and both of its outcomes (exact, or one short).
TEST(NumberTextReference, EveryGroupThatSharesAnExponentEstimate) {
  int failures = 0;
  std::vector<std::uint32_t> edges;
  for (std::uint32_t field = 0; field <= 254; ++field) {
    // Normal singles: 8 top bits = the implicit one and 7 fraction bits, so a
    // group is 2^16 patterns. Subnormals are widened: their top bits are the
    // leading one and the 7 bits after it, wherever it stands.
    if (field > 0) {
      for (std::uint32_t top = 0; top < 128; ++top) {
        const std::uint32_t first = (field << 23) | (top << 16);
        edges.push_back(first);
        edges.push_back(first | 0xFFFFU);
      }
      continue;
    }
    for (int lead = 0; lead < 23; ++lead) {
      const int below = std::max(0, lead - 7);  // bits under the group's eight
      for (std::uint32_t top = 0; top < (1U << std::min(lead, 7)); ++top) {
        const std::uint32_t first = (1U << lead) | (top << below);
        edges.push_back(first);
        edges.push_back(first | ((1U << below) - 1));
      }
    }
  }
  for (int k = -45; k <= 38; ++k) {
    const float p = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
    const std::uint32_t b = vornellumbrik::bitCast<std::uint32_t>(p);
    for (std::uint32_t near : {b - 1, b, b + 1}) edges.push_back(near);
  }
  for (const std::uint32_t bits : edges) {
    if (bits == 0 || bits >= 0x7F800000U) continue;
    if (!agrees(vornellumbrik::bitCast<float>(bits)) && ++failures >= 10) break;
    if (!agrees(vornellumbrik::bitCast<float>(bits | 0x80000000U)) && ++failures >= 10) break;
  }
}

TEST(NumberTextReference, ZerosAndTheNonFiniteTexts) {
  for (std::uint32_t bits : {0x00000000U, 0x80000000U, 0x7F800000U, 0xFF800000U, 0xFFC00000U,
                             0x7FC00000U, 0x7FA00000U, 0xFFFFFFFFU, 0x7F7FFFFFU, 0xFF7FFFFFU}) {
    agrees(vornellumbrik::bitCast<float>(bits));
  }
}

}  // namespace
}  // namespace vornellumbrik
