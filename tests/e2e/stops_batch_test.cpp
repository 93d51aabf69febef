// The stops of the real binary with both standard streams redirected: the
// report goes to the output as bytes, there is no key wait, and the exit
// status tells how the program ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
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

// An unnamed file holding `input`, read from its start; -1 (and a failure)
// when it cannot be made.
int answersFile(const std::string& input) {
  std::string pattern = testing::TempDir() + "vl_batch_XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  const int fd = mkstemp(path.data());
  if (fd < 0 || ::write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "cannot write the input file";
    if (fd >= 0) close(fd);
    return -1;
  }
  lseek(fd, 0, SEEK_SET);
  unlink(path.data());
  return fd;
}

// Runs the binary with `input` as its standard input (a file) and a pipe as
// its standard output; with `readLimit`, the reading end is closed after that
// many bytes. Gives up (and kills the child it started) after ten seconds.
BatchResult runBatch(const std::string& input,
                     std::optional<std::size_t> readLimit = std::nullopt) {
  BatchResult result;
  const int inputFd = answersFile(input);
  if (inputFd < 0) return result;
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
                       rlim_t fileSizeLimit = RLIM_INFINITY) {
  ErrorRun run;
  const int inputFd = answersFile(input);
  if (inputFd < 0) return run;
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return run;
  char binary[] = VORNELLUMBRIK_BINARY;
  char* argv[] = {binary, nullptr};
  const pid_t child = fork();
  if (child == 0) {
    // Only calls that are safe between fork and exec.
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_DFL);
    dup2(inputFd, 0);
    dup2(outputFd, 1);
    dup2(err[1], 2);
    execve(binary, argv, environ);
    _exit(127);
  }
  close(inputFd);
  close(err[1]);
  char buffer[512];
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) {
    run.said.append(buffer, static_cast<std::size_t>(n));
  }
  close(err[0]);
  if (child > 0) waitpid(child, &run.status, 0);
  return run;
}

// A full disk is no closed pipe: the output is incomplete, and the run says so
// on standard error and ends with a status of its own, whether the write
// failed in the middle of the dialogue or as the last one at the end.
TEST(StopsBatch, AFullDiskIsAnErrorOfItsOwn) {
  const std::string workedExample = "\r\n1\r\n220\r\n12\r\n1\r\n4\r\n50\r\n1\r\n\r\n";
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
