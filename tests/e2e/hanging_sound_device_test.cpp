// A sound device that hangs: ALSA's default device is its `file` plugin
// writing into a pipe, and nobody opens the pipe's other end (the device's
// open waits for a reader for ever) or a reader holds it and never reads (the
// device's writes stop once the pipe is full, 0.7 s of samples in). The
// device is given up for the silent timer: a refused answer's sweep ends in
// its time and the dialogue goes on, the end does not wait for the device,
// and a termination ends a run on a terminal at once, the terminal given
// back as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/support/held_batch_run.h"
#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

using Clock = std::chrono::steady_clock;

struct HangCase {
  const char* name;
  bool reader;  // a reader holds the pipe open and never reads
};

void PrintTo(const HangCase& c, std::ostream* out) {
  *out << c.name;
}

class HangingSoundDevice : public ::testing::TestWithParam<HangCase> {
 protected:
  void SetUp() override {
    ::unlink(pipe_.c_str());
    ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
    if (GetParam().reader) {
      reader_ = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader_, 0);
    }
  }
  void TearDown() override {
    if (reader_ >= 0) ::close(reader_);
    ::unlink(pipe_.c_str());
  }

  std::vector<std::string> environment() const {
    return {"ALSA_CONFIG_PATH=" + std::string(VORNELLUMBRIK_SOURCE_DIR) +
                "/tests/e2e/alsa/wav_capture.conf",
            "TONE_WAV=" + pipe_};
  }

  const std::string pipe_ = ::testing::TempDir() + "vl_hanging_sound_" + std::to_string(::getpid());
  int reader_ = -1;
};

int rowsWith(const PtyTerminal& term, const std::string& text) {
  int rows = 0;
  for (int row = 1; row <= term.rows(); ++row)
    rows += term.rowText(row).find(text) != std::string::npos;
  return rows;
}

TEST_P(HangingSoundDevice, OnATerminalTheDialogueGoesOnAndATerminationEndsTheRunAtOnce) {
  PtyTerminal term({VORNELLUMBRIK_BINARY}, {.environment = environment()});
  ASSERT_TRUE(term.waitForText("ENTER")) << term.screenText();
  term.send("\r1\r");
  ASSERT_TRUE(term.waitForText("U1")) << term.screenText();
  term.send("0\r");
  // The sweep (0.83 s), after the patience the device is given (1 s to
  // open): then U1 is asked again.
  ASSERT_TRUE(term.waitUntil([&] { return rowsWith(term, "U1") == 2; }, 10s))
      << "the dialogue waits for the tone: " << term.screenText();
  EXPECT_EQ(rowsWith(term, "Ошибка"), 1);

  term.signal(SIGTERM);
  const Clock::time_point signalled = Clock::now();
  const std::optional<int> status = term.waitForExit(5s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(*status, 128 + SIGTERM);
  EXPECT_LT(Clock::now() - signalled, 2s);
  EXPECT_EQ(term.differencesFromFound(), "");
}

TEST_P(HangingSoundDevice, InABatchRunTheSweepEndsAndSoDoesTheRun) {
  ChildProcess run = startHeldBatchRun(environment());
  ASSERT_TRUE(run.waitForOutput("ENTER")) << run.output();
  const Clock::time_point answered = Clock::now();
  run.sendInput("\r\n1\r\n0\r\n220\r\n12\r\n1\r\n4\r\n50\r\n1\r\n\r\n", true);
  ASSERT_TRUE(run.wait(10s)) << "still running: " << run.output();
  const int status = *run.waitStatus();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeWaitStatus(status);
  // The sweep's 0.83 s and the device's patience, no more.
  EXPECT_LT(Clock::now() - answered, 5s);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pipes, HangingSoundDevice, ::testing::Values(
    HangCase{"NobodyOpensIt", false},
    HangCase{"NobodyReadsIt", true}),
    [](const auto& c) { return std::string(c.param.name); });
// clang-format on

}  // namespace
}  // namespace vornellumbrik::test
