// A run of the whole program on the in-memory platform reaches one of its ends.
#include <gtest/gtest.h>

#include "console/runtime.h"
#include "dialogue/dialogue.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik {
namespace {

TEST(RuntimeSmoke, RedirectedRunEndsNormally) {
  platform::MemoryMachine machine(std::string("2\r\n"), false);  // 2 at the title ends at once
  Runtime runtime(machine.platform());
  int status = -1;
  try {
    runtime.start();
    runDialogue(runtime);
  } catch (const ProgramStop& stop) {
    status = runtime.stop(stop);
  }
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vornellumbrik
