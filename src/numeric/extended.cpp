// Which implementation of the working precision a thread computes with.
#include "numeric/extended.h"

#include <cassert>

namespace vornellumbrik {
namespace {

// The innermost ArithmeticInUse of this thread; null: none. Constant-
// initialized, so that a static initializer elsewhere that computes finds the
// processor's own path.
constinit thread_local const ExtendedOps* tInUse = nullptr;

ArithmeticPath pathOf(const ExtendedOps& ops) {
  return &ops == &softwareExtendedOps() ? ArithmeticPath::software : ArithmeticPath::hardware;
}

}  // namespace

const ExtendedOps& extendedOpsFor(ArithmeticPath path) {
  const ExtendedOps* hardware = hardwareExtendedOps();
  return path == ArithmeticPath::hardware && hardware != nullptr ? *hardware
                                                                 : softwareExtendedOps();
}

const ExtendedOps& activeExtendedOps() {
  return tInUse != nullptr ? *tInUse : extendedOpsFor(ArithmeticPath::hardware);
}

ArithmeticPath activeArithmeticPath() {
  return pathOf(activeExtendedOps());
}

ArithmeticInUse::ArithmeticInUse(ArithmeticPath path) : ops_(extendedOpsFor(path)), outer_(tInUse) {
  prepareArithmeticThread();
  tInUse = &ops_;
}

ArithmeticInUse::~ArithmeticInUse() {
  assert(tInUse == &ops_ && "arithmetic scopes end in the reverse order");
  tInUse = outer_;
}

ArithmeticPath ArithmeticInUse::path() const {
  return pathOf(ops_);
}

}  // namespace vornellumbrik
