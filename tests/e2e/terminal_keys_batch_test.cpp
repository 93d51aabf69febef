// Signals to the real program with both standard streams redirected: there
// is no terminal, yet SIGINT is still Ctrl+Break and a termination signal
// still ends the wait for input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

// The program with its input from a pipe the test keeps open (so it waits
// for an answer) and its output into another.
class BatchRun {
 public:
  BatchRun() {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::setsid();  // no controlling terminal: a true batch run
      ::execl(VORNELLUMBRIK_BINARY, VORNELLUMBRIK_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~BatchRun() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(input_);
    ::close(output_);
  }

  // Reads output until `text` has come (or a timeout).
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = 5s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (output.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{output_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char bytes[4096];
      const ssize_t n = ::read(output_, bytes, sizeof bytes);
      if (n <= 0) return output.find(text) != std::string::npos;
      output.append(bytes, static_cast<std::size_t>(n));
    }
    return true;
  }
  void signal(int number) { ::kill(pid_, number); }
  // The exit status of a program that ended by itself.
  int exitStatus() {
    waitForOutput("\x01never", 5s);  // drains the output until it closes
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    status_ = status;
    // Killed by a signal (it was not taken): minus its number.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  std::string output;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::optional<int> status_;
};

TEST(TerminalKeysBatch, SigintIsABreakWithoutATerminal) {
  BatchRun run;
  // The first prompt waits for ENTER from the pipe.
  ASSERT_TRUE(run.waitForOutput("ENTER"));
  run.signal(SIGINT);
  EXPECT_EQ(run.exitStatus(), 130);
  EXPECT_NE(run.output.find("*Break*"), std::string::npos);
  // Redirected streams: no key wait after the break.
  EXPECT_EQ(run.output.find("Hit any key"), std::string::npos);
}

TEST(TerminalKeysBatch, TerminationSignalsEndTheWaitForInput) {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    BatchRun run;
    ASSERT_TRUE(run.waitForOutput("ENTER"));
    run.signal(signal);
    EXPECT_EQ(run.exitStatus(), 128 + signal);
  }
}

}  // namespace
