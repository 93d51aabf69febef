// The stops of the real binary with both standard streams redirected: the
// report goes to the output as bytes, there is no key wait, and the exit
// status tells how the program ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>

#include "support/child_process.h"
#include "support/golden_screen.h"
#include "support/temp_directory.h"

namespace vornellumbrik::test {
namespace {

struct BatchResult {
  std::string output;
  int status = -1;  // wait status
};

// Runs the binary with `input` as its standard input (a file) and a pipe as
// its standard output. Gives up (and kills the child it started) after ten
// seconds.
BatchResult runBatch(const std::string& input) {
  const TempFile answers(input);
  ChildProcess run({VORNELLUMBRIK_BINARY}, {.inheritEnvironment = true,
                                            .input = Stream::readFrom(answers.path()),
                                            .output = Stream::pipe(),
                                            .error = Stream::inherited()});
  if (!run.wait(10s)) {
    ADD_FAILURE() << "the program did not end";
    run.terminate(0ms);
  }
  return {run.output(), run.waitStatus().value_or(-1)};
}

const char kReport[] = " of module 12345D~1 at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";

TEST(StopsBatch, EndOfInputIsReportedWithTheLineOfTheTitlePrompt) {
  const BatchResult r = runBatch("");
  ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
  EXPECT_EQ(WEXITSTATUS(r.status), 62);
  std::smatch m;
  EXPECT_TRUE(std::regex_search(
      r.output, m,
      std::regex(std::string("\r\nInput past end of file in line 30") + kReport + "$")))
      << r.output;
  EXPECT_EQ(r.output.find("Hit any key"), std::string::npos);
}

TEST(StopsBatch, FatalErrorGoesToTheFileWithItsNumberAsStatus) {
  const BatchResult r = runBatch("1\r\n220\r\n1E+20\r\n1E+20\r\n");
  ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
  EXPECT_EQ(WEXITSTATUS(r.status), 6);
  EXPECT_TRUE(std::regex_search(
      r.output, std::regex(std::string("1E\\+20\r\n\r\nOverflow in line 90") + kReport + "$")))
      << r.output;
  EXPECT_EQ(r.output.find("Hit any key"), std::string::npos);
}

TEST(StopsBatch, ClosedOutputEndsQuietlyWithoutDyingOfSigpipe) {
  // Standard input is a pipe the test feeds: the title is written, the
  // program waits for its answer, the reader goes away, and only then the
  // answers come, so that the next write meets the closed pipe.
  ChildProcess run({VORNELLUMBRIK_BINARY}, {.inheritEnvironment = true,
                                            .input = Stream::pipe(),
                                            .output = Stream::pipe(),
                                            .error = Stream::pipe()});
  EXPECT_TRUE(run.waitForOutput("ENTER")) << run.output();
  run.closeOutput();
  run.sendInput("1\r\n220\r\n12\r\n", true);
  ASSERT_TRUE(run.wait(10s)) << "the program did not end";
  const int status = *run.waitStatus();
  ASSERT_TRUE(WIFEXITED(status)) << describeWaitStatus(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
  EXPECT_EQ(run.errors(), "");
}

// Runs the binary with standard input from a file holding `input`, standard
// output into `outputFd` and standard error into a pipe, optionally with a
// limit on the size of the files it writes (SIGXFSZ ignored, so that a write
// past it fails with EFBIG, as on a full disk). Returns the wait status and
// what it said on standard error.
struct ErrorRun {
  int status = -1;
  std::string said;
};
ErrorRun runWithOutput(const std::string& input, int outputFd,
                       std::optional<rlim_t> fileSizeLimit = std::nullopt) {
  const TempFile answers(input);
  ChildProcess run({VORNELLUMBRIK_BINARY}, {.inheritEnvironment = true,
                                            .input = Stream::readFrom(answers.path()),
                                            .output = Stream::descriptor(outputFd),
                                            .error = Stream::pipe(),
                                            .fileSizeLimit = fileSizeLimit,
                                            .ignoredSignals = {SIGXFSZ}});
  run.wait(20s);
  return {run.waitStatus().value_or(-1), run.errors()};
}

// A full disk is no closed pipe: the output is incomplete, and the run says so
// on standard error and ends with a status of its own, whether the write
// failed in the middle of the dialogue or as the last one at the end.
TEST(StopsBatch, AFullDiskIsAnErrorOfItsOwn) {
  const std::string workedExample = GoldenScreen::workedExample().answerLines();
  {
    SCOPED_TRACE("a full device, from the first write");
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const ErrorRun run = runWithOutput(workedExample, full);
    close(full);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 74);
    EXPECT_EQ(run.said,
              "vornellumbrik: write error on standard output: No space left on device; "
              "the output is incomplete\n");
  }
  {
    // The answer 2 ends the run at the title: what follows the title prompt
    // (the answer and its line end) is written by the last write, at the end.
    SCOPED_TRACE("a file that is full one byte before the end");
    const std::string path = testing::TempDir() + "vl_full_output.txt";
    const int whole = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(whole, 0);
    const ErrorRun complete = runWithOutput("2\r\n", whole);
    const off_t size = lseek(whole, 0, SEEK_END);
    close(whole);
    ASSERT_TRUE(WIFEXITED(complete.status) && WEXITSTATUS(complete.status) == 0) << complete.said;
    const int cut = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(cut, 0);
    const ErrorRun run = runWithOutput("2\r\n", cut, static_cast<rlim_t>(size - 1));
    close(cut);
    std::remove(path.c_str());
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 74);
    EXPECT_EQ(run.said,
              "vornellumbrik: write error on standard output: File too large; "
              "the output is incomplete\n");
  }
}

}  // namespace
}  // namespace vornellumbrik::test
