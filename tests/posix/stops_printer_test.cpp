// The print queue through `lp`: a stand-in `lp` on PATH records each job it is
// given, or fails the way a missing or broken print system does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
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
    // A hanging stand-in left behind by a failed test: ended by its id.
    const auto hanging = static_cast<pid_t>(std::atol(readFile(capture_).c_str()));
    if (hanging > 0 && kill(hanging, SIGKILL) == 0) waitpid(hanging, nullptr, 0);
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
  // lp gone, or, should lp not even have started yet (a loaded machine), the
  // job is given up once too much waits for it. Each way the write reports
  // the failure and the process lives on.
  const std::string big(256 * 1024, 'x');
  bool failed = false;
  for (int i = 0; i < 40 && !failed; ++i) failed = !printer.writePrinter(bytesOf(big));
  EXPECT_TRUE(failed);
  // An lp given up before it ran ends on its own, and is no child then.
  for (int i = 0; i < 1000 && !printer.unfinishedJobs().empty(); ++i) usleep(10'000);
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
  // On a loaded machine the job may be given up (too much waiting) before
  // its shell has even read the script: the next lp is put in place only
  // once the first has ended, not to be the one that runs late.
  for (int i = 0; i < 1000 && !printer.unfinishedJobs().empty(); ++i) usleep(10'000);
  ASSERT_TRUE(printer.unfinishedJobs().empty());
  installLp(kRecordingLp);
  EXPECT_TRUE(printer.writePrinter(bytesOf("again")));
  printer.finishJob();
  EXPECT_EQ(readFile(capture_), "job -s\nagain");
}

// An lp that never ends (a print system that hangs) holds the program only
// kJobWait: it is then left to finish on its own, in a process group of its
// own, and counted as unfinished until it ends.
constexpr char kHangingLp[] = R"(echo $$ > "$LP_CAPTURE"; exec sleep 600)";

pid_t recordedPid(const std::string& path) {
  return static_cast<pid_t>(std::atol(readFile(path).c_str()));
}

TEST_F(StandInLp, AnLpThatNeverEndsIsLeftToItselfAfterTheWait) {
  installLp(kHangingLp);
  LpPrinter printer;
  EXPECT_TRUE(printer.writePrinter(bytesOf("job")));
  const auto started = std::chrono::steady_clock::now();
  printer.finishJob();
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, LpPrinter::kJobWait - std::chrono::milliseconds(100));
  EXPECT_LT(waited, LpPrinter::kJobWait + std::chrono::seconds(5));
  const pid_t lp = recordedPid(capture_);
  ASSERT_GT(lp, 0);
  EXPECT_EQ(printer.unfinishedJobs(), std::vector<pid_t>{lp});
  EXPECT_EQ(getpgid(lp), lp) << "a process group of its own, out of the terminal's";
  kill(lp, SIGKILL);
  for (int i = 0; i < 200 && !printer.unfinishedJobs().empty(); ++i) usleep(10'000);
  EXPECT_TRUE(printer.unfinishedJobs().empty()) << "an lp that ended is no longer counted";
  EXPECT_TRUE(noChildLeft());
}

// Ends the stand-in lp after `limit` should a write still wait for it then,
// so that a wrong printer fails the test rather than hanging it.
class Rescue {
 public:
  Rescue(const std::string& capture, std::chrono::seconds limit)
      : thread_([this, capture, limit] {
          std::unique_lock lock(mutex_);
          if (done_.wait_for(lock, limit, [&] { return over_; })) return;
          const pid_t lp = recordedPid(capture);
          if (lp > 0) kill(lp, SIGKILL);
        }) {}
  ~Rescue() {
    {
      std::lock_guard lock(mutex_);
      over_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool over_ = false;
  std::thread thread_;
};

// More than a pipe holds, for an lp that reads nothing.
const std::string kMoreThanAPipe(256 * 1024, 'x');

// Whether the job waits for lp to end or, more than a pipe holds, for lp to
// take what waits of it, the stop ends the wait at once.
TEST_F(StandInLp, StopWaitingEndsTheWaitAtOnceFromAnyThread) {
  for (const std::string& job : {std::string("job"), kMoreThanAPipe}) {
    SCOPED_TRACE(job.size() > 100 ? "what waits to be handed over" : "lp's end");
    installLp(kHangingLp);
    const Rescue rescue(capture_, std::chrono::seconds(10));
    LpPrinter printer;
    EXPECT_TRUE(printer.writePrinter(bytesOf(job)));
    std::thread stopper([&printer] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      printer.stopWaiting();
    });
    const auto started = std::chrono::steady_clock::now();
    printer.finishJob();
    const auto waited = std::chrono::steady_clock::now() - started;
    stopper.join();
    EXPECT_LT(waited, LpPrinter::kJobWait / 2);
    EXPECT_EQ(printer.unfinishedJobs().size(), 1U);
    // Later waits end at once too: the program is being ended.
    EXPECT_TRUE(printer.writePrinter(bytesOf("more")));
    const auto again = std::chrono::steady_clock::now();
    printer.finishJob();
    EXPECT_LT(std::chrono::steady_clock::now() - again, LpPrinter::kJobWait / 2);
    for (const pid_t lp : printer.unfinishedJobs()) kill(lp, SIGKILL);
    for (int i = 0; i < 200 && !printer.unfinishedJobs().empty(); ++i) usleep(10'000);
    EXPECT_TRUE(noChildLeft());
  }
}

// An lp that takes nothing (a print system that hangs), its pipe full: no
// write waits for it. Once it has taken nothing for kJobWait while bytes wait
// for it, the write fails and the job is given up, its lp left to itself,
// and the job's end waits for nothing more.
TEST_F(StandInLp, AnLpThatTakesNothingHoldsNoWriteAndIsGivenUp) {
  installLp(kHangingLp);
  const Rescue rescue(capture_, std::chrono::seconds(10));
  LpPrinter printer;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(printer.writePrinter(bytesOf(kMoreThanAPipe)));
  EXPECT_TRUE(printer.writePrinter(bytesOf("more")));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
      << "a write waited for lp";
  std::this_thread::sleep_until(started + LpPrinter::kJobWait + std::chrono::milliseconds(100));
  EXPECT_FALSE(printer.writePrinter(bytesOf("x"))) << "given up";
  const pid_t lp = recordedPid(capture_);
  ASSERT_GT(lp, 0);
  EXPECT_EQ(printer.unfinishedJobs(), std::vector<pid_t>{lp});
  const auto finishing = std::chrono::steady_clock::now();
  printer.finishJob();
  EXPECT_LT(std::chrono::steady_clock::now() - finishing, std::chrono::milliseconds(500));
  kill(lp, SIGKILL);
  for (int i = 0; i < 200 && !printer.unfinishedJobs().empty(); ++i) usleep(10'000);
  EXPECT_TRUE(noChildLeft());
}

// An lp that is slow to begin reading gets every byte all the same: what
// did not fit into the pipe waits, and goes at the job's end.
TEST_F(StandInLp, ASlowLpGetsEveryByte) {
  installLp(std::string("sleep 1; ") + kRecordingLp);
  LpPrinter printer;
  EXPECT_TRUE(printer.writePrinter(bytesOf(kMoreThanAPipe)));
  EXPECT_TRUE(printer.writePrinter(bytesOf("end")));
  printer.finishJob();
  EXPECT_EQ(readFile(capture_), "job -s\n" + kMoreThanAPipe + "end");
  EXPECT_TRUE(noChildLeft());
}

}  // namespace
}  // namespace vornellumbrik::platform
