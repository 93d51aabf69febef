// An independent reference for the number text and the number scanner, on
// MPFR at 64-bit precision: each rounding of the working precision is one
// correctly rounded MPFR operation, and the powers of ten are computed by MPFR
// rather than taken from the program's tables.
#pragma once

#include <cstdint>
#include <string>

namespace vornellumbrik::reference {

// The display text of a single-precision value, sign place included.
std::string numberText(float value);

// The 16-digit expansion of a finite non-zero value: its digits without
// trailing zeros, and the exponent of the last of them.
struct Expansion {
  std::string digits;
  long exponent = 0;
};
Expansion expansion(float value);

// A decimal number as its parts, the way a random text was put together.
struct DecimalParts {
  bool negative = false;
  std::string digits;   // the mantissa's digits in order, possibly empty
  int pointIndex = -1;  // the point stands before digits[pointIndex]; -1 when there is none
  bool exponentLetter = false;
  int exponent = 0;  // the written exponent, with its sign, already limited to 32767
};

struct DecimalValue {
  double value = 0;
  bool tooLarge = false;
  bool whole16 = false;
  bool whole32 = false;
};

// The scanner's value of a decimal number given by its parts.
DecimalValue decimalValue(const DecimalParts& parts);

}  // namespace vornellumbrik::reference
