// The number scanner. (Placeholder until the scanner lands.)
#include "console/number_scan.h"

#include <cstdlib>
#include <string>

namespace vornellumbrik {

ScanResult scanNumber(std::string_view text, std::size_t start) {
  const std::string copy(text.substr(start));
  char* end = nullptr;
  ScanResult r;
  r.value = std::strtod(copy.c_str(), &end);
  r.stop = start + static_cast<std::size_t>(end - copy.c_str());
  return r;
}

}  // namespace vornellumbrik
