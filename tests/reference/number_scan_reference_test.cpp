// The decimal scanner against the MPFR reference: random texts of 0 to 25
// mantissa digits with points, signs, exponents and blanks anywhere inside,
// put together from parts whose value the reference works out without
// reading the text. VORNELLUMBRIK_REFERENCE_SAMPLES scales the count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numeric/bit_cast.h"
#include "numeric/number_scan.h"
#include "reference/reference.h"

namespace vornellumbrik {
namespace {

int textCount() {
  const char* s = std::getenv("VORNELLUMBRIK_REFERENCE_SAMPLES");
  return 200 * (s != nullptr ? std::atoi(s) : 1000);
}

std::vector<const ExtendedOps*> availablePaths() {
  std::vector<const ExtendedOps*> paths{&softwareExtendedOps()};
  if (const ExtendedOps* hardware = hardwareExtendedOps()) paths.push_back(hardware);
  return paths;
}

struct RandomText {
  std::string text;
  std::size_t stop = 0;
  reference::DecimalParts parts;
};

class TextMaker {
 public:
  explicit TextMaker(std::uint32_t seed) : random_(seed) {}

  RandomText make() {
    RandomText t;
    blanks(t.text);
    switch (below(3)) {
      case 0:
        t.text += '-';
        t.parts.negative = true;
        break;
      case 1:
        t.text += '+';
        break;
      default:
        break;
    }
    const int count = below(26);
    const int leadingZeros = below(4) == 0 ? below(count + 1) : 0;
    for (int i = 0; i < count; ++i) {
      t.parts.digits += static_cast<char>(i < leadingZeros ? '0' : '0' + below(10));
    }
    if (below(2) == 0) t.parts.pointIndex = below(count + 1);
    for (int i = 0; i <= count; ++i) {
      if (i == t.parts.pointIndex) {
        blanks(t.text);
        t.text += '.';
      }
      blanks(t.text);
      if (i < count) t.text += t.parts.digits[static_cast<std::size_t>(i)];
    }
    if (below(2) == 0) {
      t.parts.exponentLetter = true;
      t.text += "EeDd"[below(4)];
      blanks(t.text);
      bool negative = false;
      switch (below(3)) {
        case 0:
          t.text += '-';
          negative = true;
          break;
        case 1:
          t.text += '+';
          break;
        default:
          break;
      }
      // Mostly exponents that reach the edges of double range from the
      // mantissa's scale, sometimes very large ones.
      const int written = below(8) == 0 ? below(100000) : below(360);
      const std::string digits = below(10) == 0 ? "" : std::to_string(written);
      for (char c : digits) {
        blanks(t.text);
        t.text += c;
      }
      const int value = digits.empty() ? 0 : std::min(written, 32767);
      t.parts.exponent = negative ? -value : value;
    }
    blanks(t.text);
    t.stop = t.text.size();
    const char* endings[] = {"", ",", "x", "%", "!", "&", ".5"};
    const char* ending = endings[below(7)];
    // A second point ends the mantissa only after a point and a digit; without
    // them it would be read.
    const bool secondPointStops =
        t.parts.pointIndex >= 0 && !t.parts.digits.empty() && !t.parts.exponentLetter;
    if (ending[0] == '.' && !secondPointStops) ending = ",";
    if (ending[0] == '&' && t.text.empty()) ending = ",";  // that would be a radix number
    t.text += ending;
    return t;
  }

 private:
  int below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  void blanks(std::string& s) {
    while (below(10) == 0) s += " \t\n\r"[below(4)];
  }
  std::mt19937 random_;
};

TEST(NumberScanReference, RandomDecimalTexts) {
  TextMaker maker(20260103);
  int failures = 0;
  const int n = textCount();
  for (int i = 0; i < n && failures < 10; ++i) {
    const RandomText t = maker.make();
    const reference::DecimalValue expected = reference::decimalValue(t.parts);
    for (const ExtendedOps* ops : availablePaths()) {
      const ScanResult r = scanNumber(t.text, 0, *ops);
      const bool same = vornellumbrik::bitCast<std::uint64_t>(r.value) ==
                            vornellumbrik::bitCast<std::uint64_t>(expected.value) &&
                        r.tooLarge == expected.tooLarge && r.whole16 == expected.whole16 &&
                        r.whole32 == expected.whole32 && r.stop == t.stop;
      if (!same) {
        ADD_FAILURE() << "\"" << t.text << "\": value " << r.value << " (reference "
                      << expected.value << "), stop " << r.stop << " (" << t.stop << "), tooLarge "
                      << r.tooLarge << ", whole16 " << r.whole16 << ", whole32 " << r.whole32;
        ++failures;
        break;
      }
    }
  }
}

// The reference's own footing: for short texts in the normal range the
// scanner's value is the nearest double or one of its neighbours.
TEST(NumberScanReference, StaysWithinOneUnitOfTheNearestDouble) {
  TextMaker maker(20260104);
  for (int i = 0; i < 20000; ++i) {
    RandomText t = maker.make();
    const reference::DecimalValue v = reference::decimalValue(t.parts);
    if (v.tooLarge || v.value == 0 || std::fabs(v.value) < 1E-300) continue;
    std::string clean;
    for (char c : t.text.substr(0, t.stop)) {
      if (c == 'D' || c == 'd') c = 'E';
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') clean += c;
    }
    if (clean.find_first_of("Ee") == clean.size() - 1 ||
        (clean.size() >= 2 && clean.find_first_of("Ee") == clean.size() - 2 &&
         (clean.back() == '+' || clean.back() == '-'))) {
      clean += '0';
    }
    const double nearest = std::strtod(clean.c_str(), nullptr);
    if (std::isinf(nearest)) continue;
    const double unit = std::fabs(std::nextafter(nearest, 0.0) - nearest);
    EXPECT_LE(std::fabs(v.value - nearest), unit) << t.text;
  }
}

}  // namespace
}  // namespace vornellumbrik
