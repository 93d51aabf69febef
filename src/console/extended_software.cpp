// The working precision in software. (Placeholder until the software path
// lands: it hands out the hardware operations where there are some.)
#include <cstdlib>

#include "console/extended.h"

namespace vornellumbrik {

const ExtendedOps& softwareExtendedOps() {
  const ExtendedOps* hardware = hardwareExtendedOps();
  if (hardware == nullptr) std::abort();
  return *hardware;
}

}  // namespace vornellumbrik
