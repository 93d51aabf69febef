// The number scanner of the line input: a decimal number (with blanks passed
// over inside it, 18 significant digits, a decimal exponent scaled with two
// tables of powers of ten), or a radix number written &H, &O or &.
#pragma once

#include <cstddef>
#include <string_view>

#include "numeric/extended.h"

namespace vornellumbrik {

struct ScanResult {
  double value = 0;       // the number; +-infinity when tooLarge
  bool tooLarge = false;  // at least the largest double, or a radix number beyond 32 bits
  bool whole16 = false;   // whole, and in -32768..32767
  bool whole32 = false;   // whole, and in -2147483648..2147483647
  std::size_t stop = 0;   // index of the first character that does not belong to the number
};

// Scans one number of `text` from `start`. The end of `text` acts as the zero
// byte that ends an entry; at most 255 characters are read.
ScanResult scanNumber(std::string_view text, std::size_t start);
// The same on the given arithmetic. Without one the scanner uses the software
// arithmetic: it needs no exception flags, and its products are the same on
// both implementations bit for bit (see decimalExpansion).
ScanResult scanNumber(std::string_view text, std::size_t start, const ExtendedOps& ops);

}  // namespace vornellumbrik
