// Independent references for the number text and the number scanner. The
// text's is the exact decimal value of the stored single rounded as the
// text's steps say, in whole-number arithmetic (GMP); the scanner's follows its
// steps on MPFR at 64-bit precision, each rounding of the working precision one
// correctly rounded MPFR operation, with powers of ten computed by MPFR rather
// than taken from the program's tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornellumbrik::reference {

// A 16-digit expansion: its digits without trailing zeros, and the exponent
// of the last of them (the value is digits x 10^exponent).
struct Expansion {
  std::string digits;
  long exponent = 0;
};

// The exact value of a finite non-zero single rounded to 16 significant
// digits, a remainder of half a unit or less rounding down. Where the exact
// value lies so near half a unit of the 16th digit that the working
// precision's roundings may tip it either way, the other rounding too.
struct ExactExpansion {
  Expansion nearest;
  std::optional<Expansion> alternative;
};
ExactExpansion expansion(float value);

// The display text of a single-precision value, sign place included: from the
// nearest expansion, and (numberTexts) from the alternative one where it makes
// another text.
std::string numberText(float value);
std::vector<std::string> numberTexts(float value);

// Whether the program's text is one of those.
bool acceptsText(float value, std::string_view text);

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
