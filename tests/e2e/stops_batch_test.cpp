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

// Runs the binary with `input` as its standard input (a file) and a pipe as
// its standard output; with `readLimit`, the reading end is closed after that
// many bytes. Gives up (and kills the child it started) after ten seconds.
BatchResult runBatch(const std::string& input, std::optional<std::size_t> readLimit = std::nullopt) {
  BatchResult result;
  std::string pattern = testing::TempDir() + "vl_batch_XXXXXX";
  std::vector<char> inputPath(pattern.begin(), pattern.end());
  inputPath.push_back('\0');
  const int inputFd = mkstemp(inputPath.data());
  if (inputFd < 0 || ::write(inputFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "cannot write the input file";
    return result;
  }
  lseek(inputFd, 0, SEEK_SET);
  unlink(inputPath.data());
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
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
  close(inputFd);
  close(out[1]);
  if (spawned != 0) {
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

TEST(StopsBatch, EndOfInputIsReportedWithTheLineOfThePrompt) {
  const BatchResult r = runBatch("");
  ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
  EXPECT_EQ(WEXITSTATUS(r.status), 62);
  std::smatch m;
  EXPECT_TRUE(std::regex_search(
      r.output, m, std::regex(std::string("\r\nInput past end of file in line [0-9]+") + kReport + "$")))
      << r.output;
  EXPECT_EQ(r.output.find("Hit any key"), std::string::npos);
}

}  // namespace
