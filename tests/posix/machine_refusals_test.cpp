// A POSIX machine that cannot be built is refused with the one line the user
// is shown, never thrown: here when the process has no descriptor left for
// the doorbell.
#include <gtest/gtest.h>

#include "platform/posix/posix_machine.h"
#include "posix/descriptors_exhausted.h"

namespace vornellumbrik::platform {
namespace {

TEST(MachineRefusals, ADoorbellThatCannotBeHadIsARefusalWithItsLine) {
  const DescriptorsExhausted exhausted;
  OpenResult<PosixMachine> machine = OpenResult<PosixMachine>::refused("not opened");
  EXPECT_NO_THROW(machine = PosixMachine::open());
  EXPECT_FALSE(machine);
  EXPECT_EQ(machine.refusal(), "cannot open an eventfd: Too many open files");
}

}  // namespace
}  // namespace vornellumbrik::platform
