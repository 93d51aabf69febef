// The display text of a number. (Placeholder until the three stages land.)
#include "console/number_format.h"

#include <cstdio>

namespace vornellumbrik {

DecimalForm decimalExpansion(float) { return {}; }
DecimalForm roundForDisplay(DecimalForm form) { return form; }
NumberText layOut(const DecimalForm&) { return {}; }

NumberText formatNumber(float value) {
  NumberText text;
  const int n = std::snprintf(text.bytes.data(), text.bytes.size(), "% .7G",
                              static_cast<double>(value));
  text.length = static_cast<std::uint8_t>(n);
  return text;
}

}  // namespace vornellumbrik
