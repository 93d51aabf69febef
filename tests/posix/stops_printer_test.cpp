// The print queue through `lp`: a stand-in `lp` on PATH records each job it is
// given, or fails the way a missing or broken print system does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/lp_printer.h"

namespace vornellumbrik::platform {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A directory holding only an `lp` with the given body, put first on PATH for
// the test's lifetime. SIGPIPE keeps its default action, so that a write to
// an lp that has gone away would end the test process if it were not handled.
class StandInLp : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "lp_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
    capture_ = dir_ + "/jobs";
    oldPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
    setenv("LP_CAPTURE", capture_.c_str(), 1);
    oldSigpipe_ = std::signal(SIGPIPE, SIG_DFL);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("LP_CAPTURE");
    std::signal(SIGPIPE, oldSigpipe_);
    std::remove((dir_ + "/lp").c_str());
    std::remove(capture_.c_str());
    rmdir(dir_.c_str());
  }
  void installLp(const std::string& body) {
    const std::string path = dir_ + "/lp";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }
  static bool noChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

  std::string dir_;
  std::string capture_;
  std::string oldPath_;
  void (*oldSigpipe_)(int) = SIG_DFL;
};

// Each job: its arguments on one line, then what arrived on standard input.
constexpr char kRecordingLp[] = R"(printf 'job %s\n' "$*" >> "$LP_CAPTURE"; cat >> "$LP_CAPTURE")";

TEST_F(StandInLp, OneJobPerStretchOfEchoInUtf8) {
  installLp(kRecordingLp);
  LpPrinter printer;
  // "Ток 1А" and a box corner in code page 866, with CR LF and a form feed.
  EXPECT_TRUE(printer.writePrinter(bytesOf("\x92\xae\xaa 1\x80")));
  EXPECT_TRUE(printer.writePrinter(bytesOf("\r\n\xc9\x0c")));
  printer.finishJob();
  EXPECT_TRUE(noChildLeft());
  EXPECT_TRUE(printer.writePrinter(bytesOf("2")));
  printer.finishJob();
  printer.finishJob();  // nothing open: nothing happens
  EXPECT_EQ(readFile(capture_), "job -s\nТок 1А\r\n╔\x0cjob -s\n2");
  EXPECT_TRUE(noChildLeft());
}

TEST_F(StandInLp, JobIsFinishedWhenThePrinterGoes) {
  installLp(kRecordingLp);
  {
    LpPrinter printer;
    EXPECT_TRUE(printer.writePrinter(bytesOf("last")));
  }
  EXPECT_EQ(readFile(capture_), "job -s\nlast");
  EXPECT_TRUE(noChildLeft());
}

TEST_F(StandInLp, NoPrintSystemFailsTheWrite) {
  // PATH holds the empty directory only.
  setenv("PATH", dir_.c_str(), 1);
  LpPrinter printer;
  EXPECT_FALSE(printer.writePrinter(bytesOf("x")));
  EXPECT_FALSE(printer.writePrinter(bytesOf("x")));
  printer.finishJob();
  EXPECT_TRUE(noChildLeft());
}

TEST_F(StandInLp, AnLpThatGivesUpFailsTheWriteWithoutKillingTheProgram) {
  installLp("exit 1");  // as lp does with no default destination
  LpPrinter printer;
  // More than a pipe holds: the write meets the closed pipe (EPIPE) or finds
  // lp gone. Either way it reports the failure and the process lives on.
  const std::string big(256 * 1024, 'x');
  bool failed = false;
  for (int i = 0; i < 4 && !failed; ++i) failed = !printer.writePrinter(bytesOf(big));
  EXPECT_TRUE(failed);
  EXPECT_TRUE(noChildLeft());
  // A SIGPIPE must not be left pending for the program to meet later.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(StandInLp, AfterAFailureTheNextWriteStartsANewJob) {
  installLp("exit 1");
  LpPrinter printer;
  const std::string big(256 * 1024, 'x');
  while (printer.writePrinter(bytesOf(big))) {
  }
  installLp(kRecordingLp);
  EXPECT_TRUE(printer.writePrinter(bytesOf("again")));
  printer.finishJob();
  EXPECT_EQ(readFile(capture_), "job -s\nagain");
}

}  // namespace
}  // namespace vornellumbrik::platform
