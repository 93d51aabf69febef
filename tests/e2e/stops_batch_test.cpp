// The stops of the real binary with both standard streams redirected: the
// report goes to the output as bytes, there is no key wait, and the exit
// status tells how the program ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct BatchResult {
  std::string output;
  int status = -1;  // wait status
};

// Starts the binary with the given descriptors as its standard streams
// (stderr left as the test's when `errorFd` is -1), SIGPIPE at its default
// action whatever the test's is; -1 when it cannot be started.
pid_t spawnCalculator(int inputFd, int outputFd, int errorFd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  if (errorFd >= 0) posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  char binary[] = VORNELLUMBRIK_BINARY;
  char* argv[] = {binary, nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, binary, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? child : -1;
}

// Runs the binary with `input` as its standard input (a file) and a pipe as
// its standard output; with `readLimit`, the reading end is closed after that
// many bytes. Gives up (and kills the child it started) after ten seconds.
BatchResult runBatch(const std::string& input,
                     std::optional<std::size_t> readLimit = std::nullopt) {
  BatchResult result;
  std::string pattern = testing::TempDir() + "vl_batch_XXXXXX";
  std::vector<char> inputPath(pattern.begin(), pattern.end());
  inputPath.push_back('\0');
  const int inputFd = mkstemp(inputPath.data());
  if (inputFd < 0 ||
      ::write(inputFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "cannot write the input file";
    return result;
  }
  lseek(inputFd, 0, SEEK_SET);
  unlink(inputPath.data());
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;

  const pid_t child = spawnCalculator(inputFd, out[1]);
  close(inputFd);
  close(out[1]);
  if (child < 0) {
    close(out[0]);
    ADD_FAILURE() << "cannot start the binary";
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool open = true;
  while (open && std::chrono::steady_clock::now() < deadline) {
    if (readLimit && result.output.size() >= *readLimit) {
      close(out[0]);
      open = false;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  if (open) close(out[0]);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &result.status, WNOHANG) == child) return result;
    usleep(10'000);
  }
  ADD_FAILURE() << "the program did not end";
  kill(child, SIGKILL);
  waitpid(child, &result.status, 0);
  return result;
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
  int in[2];
  int out[2];
  int err[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  const pid_t child = spawnCalculator(in[0], out[1], err[1]);
  ASSERT_GE(child, 0) << "cannot start the binary";
  close(in[0]);
  close(out[1]);
  close(err[1]);

  std::string title;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (title.find("ENTER") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    title.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_NE(title.find("ENTER"), std::string::npos);
  close(out[0]);
  const std::string answers = "1\r\n220\r\n12\r\n";
  EXPECT_EQ(::write(in[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  close(in[1]);

  int status = 0;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(5)) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) usleep(10'000);
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
  char buffer[512];
  const ssize_t n = ::read(err[0], buffer, sizeof buffer);
  EXPECT_LE(n, 0) << "said: " << std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  close(err[0]);
}

}  // namespace
