// The real binary with both streams redirected.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/child_process.h"

namespace vornellumbrik::test {
namespace {

TEST(BatchSmoke, AnswersFromAFile) {
  ChildProcess run(
      {VORNELLUMBRIK_BINARY},
      {.inheritEnvironment = true, .input = Stream::pipe(), .error = Stream::inherited()});
  run.sendInput("2\r\n", true);
  EXPECT_EQ(run.wait(60s), 0);
  EXPECT_TRUE(WIFEXITED(*run.waitStatus()));
}

}  // namespace
}  // namespace vornellumbrik::test
