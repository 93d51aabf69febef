// The display text of a number: a sign place, at most seven significant
// digits, plain decimal notation where it needs no more than seven digit places
// before and after the point, exponent notation otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "numeric/extended.h"

namespace vornellumbrik {

// The value in decimal: magnitude = digits (as a whole number) x 10^exponent.
struct DecimalForm {
  bool negative = false;
  std::array<char, 16> digits{};  // ASCII digits (or the "1#INF" kind of texts)
  std::uint8_t count = 0;         // digits used
  int exponent = 0;
};

// The text of a number, 2 to 13 bytes.
struct NumberText {
  std::array<char, 16> bytes{};
  std::uint8_t length = 0;
  std::string_view view() const { return {bytes.data(), length}; }
};

// Stage 1: the value to 16 significant digits (on the software arithmetic, or on
// the given one).
//
// The text never looks at exception flags, and both implementations of the
// working precision give the same products bit for bit; the software one is the
// default because it is faster than the x87, where clearing the flags before
// every operation costs more than a whole software operation.
DecimalForm decimalExpansion(float value);
DecimalForm decimalExpansion(float value, const ExtendedOps& ops);
// Stage 2: rounded at the eighth digit to at most seven.
DecimalForm roundForDisplay(DecimalForm form);
// Stage 3: the text.
NumberText layOut(const DecimalForm& form);

// All three stages.
NumberText formatNumber(float value);
NumberText formatNumber(float value, const ExtendedOps& ops);

}  // namespace vornellumbrik
