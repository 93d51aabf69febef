// Which implementation of the working precision the program computes with.
#include "console/extended.h"

namespace vornellumbrik {
namespace {

const ExtendedOps* initialOps() {
  const ExtendedOps* hardware = hardwareExtendedOps();
  return hardware != nullptr ? hardware : &softwareExtendedOps();
}

const ExtendedOps* gActive = initialOps();

}  // namespace

const ExtendedOps& activeExtendedOps() { return *gActive; }

ArithmeticPath activeArithmeticPath() {
  return gActive == &softwareExtendedOps() ? ArithmeticPath::software : ArithmeticPath::hardware;
}

void selectArithmeticPath(ArithmeticPath path) {
  const ExtendedOps* hardware = hardwareExtendedOps();
  gActive = path == ArithmeticPath::hardware && hardware != nullptr ? hardware
                                                                    : &softwareExtendedOps();
}

}  // namespace vornellumbrik
