// A program (or a function) the test starts in a child process and owns:
// its arguments and environment as the test gives them, each standard stream
// from a file, a pipe the test holds, a descriptor, a pseudo-terminal, or
// nothing at all; its end awaited with a bound and without spinning; its
// status; and, if it is still running when the object goes, its end by its
// process id (a pidfd, so never another process that took its number).
//
//   ChildProcess run({VORNELLUMBRIK_BINARY},
//                    {.inheritEnvironment = true, .input = Stream::pipe(),
//                     .output = Stream::pipe()});
//   ASSERT_TRUE(run.waitForOutput("ENTER"));
//   run.sendInput("2\r\n", true);
//   EXPECT_EQ(run.wait(), 0);
//
// Every child starts with every signal at its default action and none
// blocked, whatever the test's (a shell starts background jobs with some of
// them ignored), and with no descriptor of the test's beyond its standard
// streams (and the one it is passed).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornellumbrik::test {

using namespace std::chrono_literals;

// Where one standard stream of the child comes from or goes to.
struct Stream {
  enum class Kind : std::uint8_t {
    null,        // /dev/null
    closed,      // not open at all, as `<&-` leaves it
    inherited,   // the test's own
    file,        // `path`, opened with `flags`
    descriptor,  // a copy of the test's descriptor `fd`
    pipe,        // a pipe whose other end the ChildProcess holds
    terminal,    // the pseudo-terminal at `path`: the child's controlling terminal
    output,      // standard error only: the same as standard output
  };
  Kind kind = Kind::null;
  std::string path;
  int flags = 0;
  int fd = -1;

  static Stream null() { return {}; }
  static Stream closed() { return of(Kind::closed); }
  static Stream inherited() { return of(Kind::inherited); }
  static Stream readFrom(std::string path);
  // Made, or emptied, for the child to write.
  static Stream writeTo(std::string path);
  // Made if need be; the child's writes go to its end.
  static Stream appendTo(std::string path);
  static Stream descriptor(int fd) { return of(Kind::descriptor, {}, 0, fd); }
  static Stream pipe() { return of(Kind::pipe); }
  static Stream terminal(std::string slavePath) { return of(Kind::terminal, std::move(slavePath)); }
  static Stream sameAsOutput() { return of(Kind::output); }

 private:
  static Stream of(Kind kind, std::string path = {}, int flags = 0, int fd = -1) {
    Stream s;
    s.kind = kind;
    s.path = std::move(path);
    s.flags = flags;
    s.fd = fd;
    return s;
  }
};

struct ChildOptions {
  // NAME=VALUE. Without `inheritEnvironment` it is all the child gets; with
  // it, the test's own environment (less the names in `unset`) with these
  // added, each in place of the test's entry of the same name.
  std::vector<std::string> environment{};
  bool inheritEnvironment = false;
  std::vector<std::string> unset{};
  Stream input = Stream::null();
  Stream output = Stream::null();
  Stream error = Stream::null();
  int passDescriptor = -1;  // given to the child as descriptor 3
  // A session of its own: no controlling terminal (but the one of a
  // terminal stream, which always gets a session of its own).
  bool newSession = false;
  // These the child gets between a fork and its exec.
  std::optional<rlim_t> fileSizeLimit{};  // RLIMIT_FSIZE, soft and hard
  std::vector<int> ignoredSignals{};      // started ignored, as under nohup
  // The peak of its resident memory (VmHWM), read as it exits: the child is
  // traced from its exec to its end.
  bool measurePeakMemory = false;
};

class ChildProcess {
 public:
  // argv[0] is looked up in PATH unless it has a slash. Throws
  // std::runtime_error when the program cannot be started.
  ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options);
  // A fork of the test that runs `body` and exits with what it returns
  // (only the streams and the session of `options` apply).
  ChildProcess(const std::function<int()>& body, const ChildOptions& options);
  ~ChildProcess();  // terminate(), then the test's ends of the pipes closed
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // When it was started: just before the spawn (or the fork).
  std::chrono::steady_clock::time_point startedAt() const { return startedAt_; }

  // Writes to the input pipe (all of it, however long the child takes to
  // read), and then closes it when `close` says so: the child reads its end.
  void sendInput(std::string_view bytes, bool close = false);
  void closeInput();

  // Reads what the output and error pipes hold, waiting up to `timeout` for
  // something to come; false when nothing came.
  bool pump(std::chrono::milliseconds timeout);
  // Pumps until `text` stands in the output (or the errors), or the timeout
  // passes, or the pipe has ended; whether it came.
  bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout = 5s);
  bool waitForErrors(std::string_view text, std::chrono::milliseconds timeout = 5s);
  // The next line of output without its line end (the last one may have
  // none); nothing when none came in time or the output has ended.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);
  // Everything the output and the error pipes gave so far.
  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  // The test stops reading the output: the child's next write to it meets
  // a pipe with no reader.
  void closeOutput();

  // Waits for the end, reading the pipes meanwhile: its exit status, 128 +
  // the signal for a child killed by one, or nothing when it has not ended
  // in time. Once it has ended, what the pipes still held has been read.
  std::optional<int> wait(std::chrono::milliseconds timeout = 20s);
  // The ended child's wait status as waitpid gave it, which tells an exit
  // with 128 + n from a death by signal n; nothing while it runs.
  std::optional<int> waitStatus() const { return waitStatus_; }
  bool running();
  // Whether it is stopped (by SIGSTOP, SIGTSTP, ...) just now.
  bool stopped() const;
  // Waits until it has stopped; whether it did in time.
  bool waitForStop(std::chrono::milliseconds timeout = 5s);
  void signal(int number);
  // Asks it to end (SIGTERM), then kills it when it has not ended in time.
  void terminate(std::chrono::milliseconds grace = 2s);
  // With `measurePeakMemory`, once it has ended: its peak resident memory.
  std::optional<long> peakResidentKiB() const { return peakKiB_; }

 private:
  void start(const std::vector<std::string>* argv, const std::function<int()>* body,
             const ChildOptions& options);
  void reaped(int waitStatus);
  bool reapIfEnded();
  bool traceStep();
  bool readFrom(int& fd, std::string& into);
  bool waitForIn(const std::string& in, std::string_view text, std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point startedAt_;
  int processFd_ = -1;  // a pidfd: readable once the child has ended
  int inputFd_ = -1;
  int outputFd_ = -1;
  int errorFd_ = -1;
  bool traced_ = false;
  std::string output_;
  std::string errors_;
  std::size_t lineStart_ = 0;  // where the next line handed out begins
  std::optional<int> waitStatus_;
  std::optional<long> peakKiB_;
};

// The environment a child started with `options` gets, NAME=VALUE.
std::vector<std::string> environmentFor(const ChildOptions& options);

// The status of a wait status, as ChildProcess::wait gives it.
int statusOf(int waitStatus);
// "exit status 3", "killed by signal 15 (Terminated)", "stopped by ...".
std::string describeWaitStatus(int waitStatus);

struct RunResult {
  int status = -1;  // as ChildProcess::wait gives it; -1 when it had to be killed
  std::string output;
  std::string errors;
};

// Runs a program to its end, its output (and, unless `options` says where
// it goes, its standard error) captured; kills it after `timeout`.
RunResult runProgram(const std::vector<std::string>& argv, ChildOptions options,
                     std::chrono::milliseconds timeout = 20s);

}  // namespace vornellumbrik::test
