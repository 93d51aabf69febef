// The real binary started with a standard descriptor closed (as `<&-` or
// `>&-` in a shell leave it): the run must neither hang nor take one of its
// own descriptors for the missing stream.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <optional>
#include <string>

#include "support/child_process.h"
#include "support/temp_directory.h"

namespace vornellumbrik::test {
namespace {

struct ClosedRun {
  std::string output;             // what came through the output pipe, if there was one
  std::optional<int> waitStatus;  // none when the run had to be killed
};

// The binary with standard input from a file holding `input`, or closed;
// standard output into a pipe, or closed; standard error to /dev/null.
// Killed after ten seconds.
ClosedRun runWithClosed(bool inputClosed, bool outputClosed, const std::string& input) {
  const TempFile answers(input);
  ChildProcess run({VORNELLUMBRIK_BINARY},
                   {.inheritEnvironment = true,
                    .input = inputClosed ? Stream::closed() : Stream::readFrom(answers.path()),
                    .output = outputClosed ? Stream::closed() : Stream::pipe()});
  const bool ended = run.wait(10s).has_value();
  return {run.output(), ended ? run.waitStatus() : std::nullopt};
}

TEST(ClosedStandardStreams, AClosedInputIsAnEmptyOneAndEndsTheRunAtTheFirstQuestion) {
  const ClosedRun run = runWithClosed(true, false, "");
  ASSERT_TRUE(run.waitStatus.has_value()) << "the run waited for input that can never come";
  EXPECT_TRUE(WIFEXITED(*run.waitStatus)) << describeWaitStatus(*run.waitStatus);
  EXPECT_NE(run.output.find("Input past end of file in line 30 "), std::string::npos) << run.output;
}

TEST(ClosedStandardStreams, AClosedOutputTakesEverythingAndTheRunEndsNormally) {
  // The title answer 2 ends the program at once; the title is written first.
  const ClosedRun run = runWithClosed(false, true, "2\r\n");
  ASSERT_TRUE(run.waitStatus.has_value());
  ASSERT_TRUE(WIFEXITED(*run.waitStatus)) << describeWaitStatus(*run.waitStatus);
  EXPECT_EQ(WEXITSTATUS(*run.waitStatus), 0);
}

}  // namespace
}  // namespace vornellumbrik::test
