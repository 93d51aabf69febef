// On a CPU without the 80-bit unit the software path is the only one.
#include "numeric/extended.h"

namespace vornellumbrik {

const ExtendedOps* hardwareExtendedOps() {
  return nullptr;
}

void prepareArithmeticThread() {}

}  // namespace vornellumbrik
