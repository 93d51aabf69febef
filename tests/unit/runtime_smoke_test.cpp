// A run of the whole program on the in-memory platform reaches one of its ends.
#include <gtest/gtest.h>

#include "console/program.h"
#include "dialogue/dialogue.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik {
namespace {

TEST(RuntimeSmoke, RedirectedRunEndsNormally) {
  platform::MemoryMachine machine(std::string("2\r\n"), false);  // 2 at the title ends at once
  EXPECT_EQ(runProgram(machine, runDialogue), 0);
}

}  // namespace
}  // namespace vornellumbrik
