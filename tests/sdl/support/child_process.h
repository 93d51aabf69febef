// A program the test starts and owns: its whole environment given, its
// output read line by line with a time limit, its end awaited without
// spinning. Whatever is still running when the object goes is ended by its
// process id, never by name.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vornellumbrik::test {

using namespace std::chrono_literals;

struct ChildOptions {
  std::vector<std::string> environment;  // NAME=VALUE: all the child gets
  bool captureOutput = false;            // standard output into a pipe; else /dev/null
  std::string errorLog;                  // file that standard error is added to; empty: /dev/null
  int passDescriptor = -1;               // given to the child as descriptor 3
  bool newSession = false;               // a session of its own: no controlling terminal
};

class ChildProcess {
 public:
  // argv[0] is looked up in PATH. Throws std::runtime_error when it cannot start.
  ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The next line of output without its line end (the last one may have
  // none); nothing when none came in time or the output has ended.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);
  // Waits for the end: the exit status (128 + signal for a killed child), or
  // nothing when it has not ended in time.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  // Asks it to end (SIGTERM), then kills it when it has not ended in time.
  void terminate(std::chrono::milliseconds grace = 2s);

 private:
  pid_t pid_ = -1;
  int processFd_ = -1;  // a pidfd: readable once the child has ended
  int outputFd_ = -1;
  std::string pending_;  // output read past the last line handed out
  std::optional<int> status_;
};

struct RunResult {
  int status = -1;
  std::string output;
};

// Runs a program to its end, its output captured; kills it after `timeout`
// (status -1 then).
RunResult runProgram(const std::vector<std::string>& argv, const ChildOptions& options,
                     std::chrono::milliseconds timeout = 20s);

}  // namespace vornellumbrik::test
