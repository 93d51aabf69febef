// posix_spawnp with the descriptors the test asks for; poll on a pidfd and
// on the output pipe, so nothing waits by sleeping in a loop.
#include "sdl/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vornellumbrik::test {
namespace {

using Clock = std::chrono::steady_clock;

// Through syscall(): glibc has wrappers only from 2.36 on, and its header
// there is not fit for C++.
int openProcessFd(pid_t pid) {
  // Gives -1 with errno set on failure. The descriptor stands for this one process, and poll
  // reports it readable once the process has ended.
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}
void signalProcess(int processFd, int signal) {
  // Sent through the descriptor, the signal cannot hit another process that was later given the
  // same pid.
  syscall(SYS_pidfd_send_signal, processFd, signal, nullptr, 0);
}

// The result points into `strings`, which must outlive it unchanged. The null at the end is how
// the spawn call finds the end of the array.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Waits up to the deadline for `fd` to be readable.
bool readableBy(int fd, Clock::time_point deadline) {
  for (;;) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of turning into a run of zero-length
    // polls. A deadline already past becomes 0, which still checks once. The time left is worked
    // out anew after an interrupting signal, so signals do not lengthen the wait.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    // A hang-up counts as well: a pipe whose writers have all closed returns here, and the read
    // that follows reports the end.
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
  }
}

// Ties the spawn actions to a scope, so they are released when the constructor throws too. A copy
// would destroy the same actions twice.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the programs started; the copy that adddup2 makes as
  // descriptor 1 does not carry the flag and stays open in the child.
  if (options.captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  if (options.captureOutput) {
    posix_spawn_file_actions_adddup2(actions.get(), pipeFds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
  }
  const std::string errorPath = options.errorLog.empty() ? "/dev/null" : options.errorLog;
  // Append mode puts each write at the end of the file, so several programs can share one log
  // without overwriting each other.
  posix_spawn_file_actions_addopen(actions.get(), 2, errorPath.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (options.passDescriptor >= 0)
    posix_spawn_file_actions_adddup2(actions.get(), options.passDescriptor, 3);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.newSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  const std::vector<char*> args = pointers(argv);
  const std::vector<char*> env = pointers(options.environment);
  // posix_spawnp returns its error number instead of setting errno, hence strerror(error) below.
  const int error =
      posix_spawnp(&pid_, args[0], actions.get(), &attributes, args.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  // The parent must give up its own write end; while it stayed open, reading would never see the
  // end of the output.
  if (options.captureOutput) close(pipeFds[1]);
  if (error != 0) {
    // A constructor that throws gets no destructor call, so the read end has to be closed here.
    if (options.captureOutput) close(pipeFds[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
  }
  // Stays -1 without capture, which makes readLine return nothing at once.
  outputFd_ = pipeFds[0];
  processFd_ = openProcessFd(pid_);
  if (processFd_ < 0) {
    // Saved first, because the calls in terminate() can overwrite errno. The child is already
    // running and the destructor will not run, so it is ended here.
    const std::string why = std::strerror(errno);
    terminate();
    throw std::runtime_error("pidfd_open: " + why);
  }
}

ChildProcess::~ChildProcess() {
  // Comes before the closes, since terminate() signals and waits through processFd_.
  terminate();
  if (processFd_ >= 0) close(processFd_);
  if (outputFd_ >= 0) close(outputFd_);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Lines already read are handed out before the pipe or the clock is looked at, so one chunk
    // holding three lines serves three calls, even with a zero timeout.
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (outputFd_ < 0 || !readableBy(outputFd_, deadline)) return std::nullopt;
    char chunk[4096];
    const ssize_t n = read(outputFd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The output has ended: what is left is its last, unfinished line.
      close(outputFd_);
      outputFd_ = -1;
      if (pending_.empty()) return std::nullopt;
      // Leaves pending_ empty, so the next call reports the end instead of this line again.
      return std::exchange(pending_, {});
    }
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  // Once the pidfd is readable the child has ended, so the waitpid below does not block. After a
  // timeout nothing is recorded and wait() can be called again.
  if (!readableBy(processFd_, Clock::now() + timeout)) return std::nullopt;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
  }
  // Kept because a child can be reaped only once; later calls return this value. A child killed by
  // SIGKILL (9) gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

void ChildProcess::terminate(std::chrono::milliseconds grace) {
  // Nothing to end: no child was started, or it has been reaped and its pid may belong to another
  // process.
  if (pid_ <= 0 || status_) return;
  if (processFd_ < 0) {
    // Only while starting: nothing to wait on but the process itself.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    status_ = 128 + SIGKILL;
    return;
  }
  signalProcess(processFd_, SIGTERM);
  if (!wait(grace)) {
    signalProcess(processFd_, SIGKILL);
    // Waits again after the kill so that the child is reaped and its status kept.
    wait(grace);
  }
}

RunResult runProgram(const std::vector<std::string>& argv, const ChildOptions& options,
                     std::chrono::milliseconds timeout) {
  ChildOptions capturing = options;
  capturing.captureOutput = true;
  ChildProcess child(argv, capturing);
  const auto deadline = Clock::now() + timeout;
  RunResult result;
  // One deadline covers all the lines and the wait after them. The time left is held at zero or
  // more, and the loop ends when the output ends or no line comes in time.
  while (auto line = child.readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
             std::max(deadline - Clock::now(), Clock::duration::zero())))) {
    result.output += *line + "\n";
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::max(deadline - Clock::now(), Clock::duration::zero()));
  // With no status in time the result keeps the output read so far, and the child's destructor
  // ends the program on return.
  const std::optional<int> status = child.wait(left);
  result.status = status ? *status : -1;
  return result;
}

}  // namespace vornellumbrik::test
