// Which implementation of the working precision the program computes with.
#include "console/extended.h"

namespace vornellumbrik {
namespace {

const ExtendedOps* initialOps() {
  const ExtendedOps* hardware = hardwareExtendedOps();
  return hardware != nullptr ? hardware : &softwareExtendedOps();
}

// Constant-initialized, so that a static initializer elsewhere that computes
// finds the default path rather than a null pointer.
constinit const ExtendedOps* gActive = nullptr;

}  // namespace

const ExtendedOps& activeExtendedOps() {
  if (gActive == nullptr) gActive = initialOps();
  return *gActive;
}

ArithmeticPath activeArithmeticPath() {
  return &activeExtendedOps() == &softwareExtendedOps() ? ArithmeticPath::software
                                                        : ArithmeticPath::hardware;
}

void selectArithmeticPath(ArithmeticPath path) {
  const ExtendedOps* hardware = hardwareExtendedOps();
  gActive = path == ArithmeticPath::hardware && hardware != nullptr ? hardware
                                                                    : &softwareExtendedOps();
}

}  // namespace vornellumbrik
