// The real binary started with a standard descriptor closed (as `<&-` or
// `>&-` in a shell leave it): the run must neither hang nor take one of its
// own descriptors for the missing stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ClosedRun {
  std::string output;             // what came through the output pipe, if there was one
  std::optional<int> waitStatus;  // none when the run had to be killed
};

// Starts the binary with the descriptors `closed` closed, standard input from
// a file holding `input` (unless closed) and standard output into a pipe
// (unless closed). Kills the child after ten seconds.
ClosedRun runWithClosed(const std::vector<int>& closed, const std::string& input) {
  ClosedRun run;
  const auto isClosed = [&](int fd) {
    for (int c : closed) {
      if (c == fd) return true;
    }
    return false;
  };
  std::string pattern = testing::TempDir() + "vl_closed_XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  const int inputFd = mkstemp(path.data());
  if (inputFd < 0 ||
      ::write(inputFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "cannot write the input file";
    return run;
  }
  lseek(inputFd, 0, SEEK_SET);
  unlink(path.data());
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(inputFd);
    return run;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 1; ++fd) {
    if (isClosed(fd)) {
      posix_spawn_file_actions_addclose(&actions, fd);
    } else {
      posix_spawn_file_actions_adddup2(&actions, fd == 0 ? inputFd : out[1], fd);
    }
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char binary[] = VORNELLUMBRIK_BINARY;
  char* argv[] = {binary, nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, binary, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(inputFd);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    ADD_FAILURE() << "cannot start the binary";
    return run;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) {
      run.waitStatus = status;
      return run;
    }
    usleep(20000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return run;
}

TEST(ClosedStandardStreams, AClosedInputIsAnEmptyOneAndEndsTheRunAtTheFirstQuestion) {
  const ClosedRun run = runWithClosed({0}, "");
  ASSERT_TRUE(run.waitStatus.has_value()) << "the run waited for input that can never come";
  EXPECT_TRUE(WIFEXITED(*run.waitStatus));
  EXPECT_NE(run.output.find("Input past end of file in line 30 "), std::string::npos) << run.output;
}

TEST(ClosedStandardStreams, AClosedOutputTakesEverythingAndTheRunEndsNormally) {
  // The title answer 2 ends the program at once; the title is written first.
  const ClosedRun run = runWithClosed({1}, "2\r\n");
  ASSERT_TRUE(run.waitStatus.has_value());
  ASSERT_TRUE(WIFEXITED(*run.waitStatus));
  EXPECT_EQ(WEXITSTATUS(*run.waitStatus), 0);
}

}  // namespace
