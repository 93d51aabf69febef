// The number scanner: a decimal number gathered as 18 significant digits in a
// 64-bit integer and scaled by its decimal exponent with the power-of-ten
// tables, or a radix number (&H hexadecimal, &O or & octal) gathered in 32 bits.
#include "numeric/number_scan.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <limits>

#include "numeric/bit_cast.h"
#include "numeric/power_of_ten.h"

namespace vornellumbrik {
namespace {

constexpr std::size_t kMostCharactersRead = 255;
constexpr int kSignificantDigits = 18;
constexpr int kLargestExponentValue = 32767;
// The decimal exponent is held within these bounds: beyond them every value
// is zero or beyond the largest double anyway.
constexpr int kSmallestDecimalExponent = -346;
constexpr int kLargestDecimalExponent = 314;

// The largest double, 1.7976931348623157E+308, in the extended format.
constexpr Extended kLargestDouble{0xFFFFFFFFFFFFF800ULL, kExtendedBias + 1023};

// The characters of one scan: the text up to its end or the read limit, and
// the zero byte after that.
class Reader {
 public:
  Reader(std::string_view text, std::size_t start)
      : text_(text.substr(0, std::min(text.size(), start + kMostCharactersRead))), at_(start) {}

  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void take() { ++at_; }
  std::size_t position() const { return at_; }

  // Inside a decimal number blanks are passed over wherever they stand.
  char peekPastBlanks() {
    while (isBlank(peek())) take();
    return peek();
  }

 private:
  // 20h, 09h, 0Ah and 0Dh, as one test.
  static bool isBlank(char c) {
    constexpr std::uint64_t kBlanks =
        (1ULL << ' ') | (1ULL << '\t') | (1ULL << '\n') | (1ULL << '\r');
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && ((kBlanks >> u) & 1U) != 0;
  }

  std::string_view text_;
  std::size_t at_;
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void setWholeRanges(ScanResult& r, std::int64_t value) {
  r.whole32 = value >= std::numeric_limits<std::int32_t>::min() &&
              value <= std::numeric_limits<std::int32_t>::max();
  r.whole16 = value >= std::numeric_limits<std::int16_t>::min() &&
              value <= std::numeric_limits<std::int16_t>::max();
}

// The digits of a decimal number as the scan gathered them.
struct DecimalDigits {
  bool negative = false;
  bool anyDigit = false;
  bool whole = false;             // digits, and neither a point nor an exponent letter
  std::uint64_t significant = 0;  // the first 18 significant digits
  int significantCount = 0;       // how many of them were gathered (at most 18)
  int pointPlace = 0;             // the point's place counted from the first significant digit
  int exponent = 0;               // the written exponent with its sign
};

DecimalDigits readDecimal(Reader& in) {
  DecimalDigits d;
  char c = in.peekPastBlanks();
  if (c == '+' || c == '-') {
    d.negative = c == '-';
    in.take();
  }

  bool point = false;
  bool significantSeen = false;
  bool pointBeforeSignificant = false;
  int digitsBeforePoint = 0;  // significant digits before the point, all of them
  int zerosAfterPoint = 0;    // zeros between the point and the first significant digit
  for (;;) {
    c = in.peekPastBlanks();
    if (isDigit(c)) {
      in.take();
      d.anyDigit = true;
      if (c != '0' && !significantSeen) {
        significantSeen = true;
        pointBeforeSignificant = point;
      }
      if (!significantSeen) {
        if (point) ++zerosAfterPoint;
        continue;
      }
      if (d.significantCount < kSignificantDigits) {
        d.significant = d.significant * 10 + static_cast<std::uint64_t>(c - '0');
        ++d.significantCount;
      }
      if (!point) ++digitsBeforePoint;
    } else if (c == '.') {
      if (point) {
        // A second point ends the mantissa: left for the caller after a
        // digit, passed over when no digit came yet.
        if (!d.anyDigit) in.take();
        break;
      }
      point = true;
      in.take();
    } else {
      break;
    }
  }
  d.pointPlace = pointBeforeSignificant ? -zerosAfterPoint : digitsBeforePoint;

  bool exponentLetter = false;
  c = upper(in.peekPastBlanks());
  if (c == 'E' || c == 'D') {
    exponentLetter = true;
    in.take();
    bool exponentNegative = false;
    c = in.peekPastBlanks();
    if (c == '+' || c == '-') {
      exponentNegative = c == '-';
      in.take();
    }
    int magnitude = 0;
    while (isDigit(c = in.peekPastBlanks())) {
      in.take();
      magnitude = std::min(kLargestExponentValue, magnitude * 10 + (c - '0'));
    }
    d.exponent = exponentNegative ? -magnitude : magnitude;
  }
  // Blanks after the number belong to it: the stop character is the next
  // character that is not a blank.
  in.peekPastBlanks();
  d.whole = d.anyDigit && !point && !exponentLetter;
  return d;
}

ScanResult convertDecimal(const DecimalDigits& d, const ExtendedOps& ops) {
  ScanResult r;
  if (d.significantCount == 0) {
    // No digit, or only zeros: +0 whatever the sign and exponent.
    if (d.whole) setWholeRanges(r, 0);
    return r;
  }
  // Filled up with zeros to 18 digits: 10^17 <= M < 10^18.
  constexpr auto kScales = [] {
    std::array<std::uint64_t, kSignificantDigits> scales{};
    std::uint64_t scale = 1;
    for (auto& s : scales) {
      s = scale;
      scale *= 10;
    }
    return scales;
  }();
  const std::uint64_t m =
      d.significant * kScales[static_cast<std::size_t>(kSignificantDigits - d.significantCount)];
  const int e = std::clamp(d.exponent + d.pointPlace - kSignificantDigits, kSmallestDecimalExponent,
                           kLargestDecimalExponent);

  ExtendedFlags flags = 0;
  Extended x = scaleByPowerOfTen(ops, ops.fromInteger(static_cast<std::int64_t>(m)), e, flags);
  if (!magnitudeBelow(x, kLargestDouble)) {
    r.tooLarge = true;
    r.value = d.negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
    return r;
  }
  if (d.negative) x.signExponent = static_cast<std::uint16_t>(x.signExponent | 0x8000U);
  r.value = ops.toDouble(x, flags);

  // A whole number beyond 32 bits is not whole; within them the value is the
  // integer itself (it has at most ten digits, far inside double precision).
  if (d.whole && r.value >= -2147483648.0 && r.value <= 2147483647.0) {
    setWholeRanges(r, static_cast<std::int64_t>(r.value));
  }
  return r;
}

// &H, &O or & followed by a radix digit or sign: blanks are not passed over.
ScanResult scanRadix(Reader& in) {
  assert(in.peek() == '&');
  in.take();
  unsigned radix = 8;
  const char letter = upper(in.peek());
  if (letter == 'H') {
    radix = 16;
    in.take();
  } else if (letter == 'O') {
    in.take();
  }
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.take();
  }

  auto digitValue = [radix](char c) -> int {
    const char u = upper(c);
    int v = -1;
    if (isDigit(u))
      v = u - '0';
    else if (u >= 'A' && u <= 'F')
      v = u - 'A' + 10;
    return v >= 0 && static_cast<unsigned>(v) < radix ? v : -1;
  };

  ScanResult r;
  std::uint64_t u = 0;
  bool anyDigit = false;
  bool beyond32 = false;
  for (int v; (v = digitValue(in.peek())) >= 0; in.take()) {
    anyDigit = true;
    u = u * radix + static_cast<unsigned>(v);
    if (u > std::numeric_limits<std::uint32_t>::max()) {
      // Digits that do not fit 32 bits: the number is too large; the rest of
      // its digits still belong to it.
      beyond32 = true;
      u = 0;
    }
  }
  r.stop = in.position();
  if (beyond32) {
    r.tooLarge = true;
    r.value = negative ? -std::numeric_limits<double>::infinity()
                       : std::numeric_limits<double>::infinity();
    return r;
  }
  if (!anyDigit) return r;  // value 0, not whole

  const auto magnitude = static_cast<std::int64_t>(u);
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  const std::uint32_t bits = static_cast<std::uint32_t>(
      negative ? 0U - static_cast<std::uint32_t>(u) : static_cast<std::uint32_t>(u));
  const bool whole32 = signedValue >= std::numeric_limits<std::int32_t>::min() &&
                       signedValue <= std::numeric_limits<std::int32_t>::max();
  // A whole number that fits 16 bits reads as a 16-bit two's-complement
  // number, unless a "&" suffix asks for 32 bits.
  std::int64_t read = 0;
  if (whole32 && (bits >> 16) == 0 && in.peek() != '&') {
    read = bitCast<std::int16_t>(static_cast<std::uint16_t>(bits));
  } else {
    read = bitCast<std::int32_t>(bits);
  }
  r.value = static_cast<double>(read);
  if (whole32) setWholeRanges(r, read);
  return r;
}

}  // namespace

ScanResult scanNumber(std::string_view text, std::size_t start, const ExtendedOps& ops) {
  assert(start <= text.size());
  Reader in(text, start);
  if (in.peek() == '&') return scanRadix(in);
  const DecimalDigits digits = readDecimal(in);
  ScanResult r = convertDecimal(digits, ops);
  r.stop = in.position();
  return r;
}

ScanResult scanNumber(std::string_view text, std::size_t start) {
  return scanNumber(text, start, softwareExtendedOps());
}

}  // namespace vornellumbrik
