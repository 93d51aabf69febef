// The print queue: one `lp` child per print job, spawned without a shell, its
// standard input a pipe that the printer writes feed without ever waiting.
#include "platform/posix/lp_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>

#include "charset/utf8_text.h"

extern char** environ;

namespace vornellumbrik::platform {
namespace {

// Blocks SIGPIPE on this thread while it lives, and takes a SIGPIPE that a
// write to a vanished reader raised, so that such a write reports EPIPE and
// never ends the program, whatever the process's disposition of SIGPIPE is.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly_, &old_);
  }
  ~SigpipeGuard() {
    if (!pendingBefore_) {
      const timespec zero{0, 0};
      while (sigtimedwait(&pipeOnly_, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipeOnly_{};
  sigset_t old_{};
  bool pendingBefore_ = false;
};

// Whether `child` has ended; reaps it when it has.
bool reaped(pid_t child) {
  int status = 0;
  pid_t r = 0;
  while ((r = ::waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  return r == child || (r < 0 && errno == ECHILD);
}

}  // namespace

LpPrinter::~LpPrinter() {
  finishJob();
}

void LpPrinter::stopWaiting() {
  // The flag for a wait that is still to come, the wake-up for one under way
  // (never taken: the channel stays readable).
  stopped_ = true;
  if (const WakeChannel* stop = stop_.load()) stop->wake();
}

std::vector<pid_t> LpPrinter::unfinishedJobs() {
  std::erase_if(unfinished_, reaped);
  return unfinished_;
}

bool LpPrinter::awaitEnd(pid_t child, Clock::time_point deadline) {
  // The process as a descriptor that turns readable when it ends; where the
  // kernel has none, the wait looks again every 50 ms.
  // (Through syscall(): glibc 2.36 declares pidfd_open without C linkage.)
  const FileDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  bool ended = false;
  for (;;) {
    if (reaped(child)) {
      ended = true;
      break;
    }
    if (stopped_) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {{stop_.load()->fd(), POLLIN, 0}, {process.get(), POLLIN, 0}};
    const long long slice = process ? left.count() : std::min<long long>(50, left.count());
    const int timeout = static_cast<int>(slice);
    const int ready = ::poll(fds, process ? 2 : 1, timeout);
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) break;  // stopWaiting
  }
  return ended;
}

bool LpPrinter::startJob() {
  if (!stopChannel_) {
    OpenResult<WakeChannel> channel = WakeChannel::open();
    if (!channel) return false;  // no descriptors left: no pipe for lp either
    stopChannel_ = std::move(channel).take();
    stop_.store(stopChannel_.get());
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  const FileDescriptor jobRead(ends[0]);
  FileDescriptor jobWrite(ends[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, jobRead.get(), 0);
  // lp's own messages would land on the program's screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  // lp starts with the default signal dispositions and mask (the program
  // ignores SIGPIPE and may block signals on its threads), in a process group
  // of its own, so that a hang-up of the terminal does not cut a job short.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  // -s: no "request id is ..." line. The job is what arrives on standard input.
  char lp[] = "lp";
  char silent[] = "-s";
  char* argv[] = {lp, silent, nullptr};
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, lp, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return false;
  // Our end alone never blocks: lp's reads wait for input as they should.
  const int flags = ::fcntl(jobWrite.get(), F_GETFL);
  if (flags < 0 || ::fcntl(jobWrite.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    pipe_ = std::move(jobWrite);
    child_ = child;
    leaveJob();
    return false;
  }
  pipe_ = std::move(jobWrite);
  child_ = child;
  tookAt_ = Clock::now();
  return true;
}

bool LpPrinter::handOver() {
  SigpipeGuard guard;
  while (!waiting_.empty()) {
    const ssize_t n = ::write(pipe_.get(), waiting_.data(), waiting_.size());
    if (n > 0) {
      waiting_.erase(0, static_cast<std::size_t>(n));
      tookAt_ = Clock::now();
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;  // full: the rest waits
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;  // EPIPE: lp has gone away; or nothing taken, and no error
    }
  }
  return true;
}

bool LpPrinter::handOverUntil(Clock::time_point deadline) {
  for (;;) {
    if (!handOver()) return false;
    if (waiting_.empty() || stopped_) return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return true;
    pollfd fds[2] = {{stop_.load()->fd(), POLLIN, 0}, {pipe_.get(), POLLOUT, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) return true;  // stopWaiting
  }
}

bool LpPrinter::writePrinter(std::span<const std::uint8_t> bytes) {
  if (child_ < 0 && !startJob()) return false;
  // An lp that has already ended (no default destination, say) took nothing
  // more; the job is lost, and the write says so.
  int status = 0;
  if (::waitpid(child_, &status, WNOHANG) == child_) {
    child_ = -1;
    finishJob();
    return false;
  }
  // The control bytes stay printer controls, not pictures.
  appendUtf8Text(bytes, waiting_);
  if (!handOver()) {
    finishJob();
    return false;
  }
  // A print system that has stopped taking the job is given up; the bytes
  // that wait for it are lost with it.
  if (!waiting_.empty() && (Clock::now() - tookAt_ >= kJobWait || waiting_.size() > kMostWaiting)) {
    leaveJob();
    return false;
  }
  return true;
}

void LpPrinter::finishJob() {
  if (!pipe_) {
    leaveJob();
    return;
  }
  const Clock::time_point deadline = Clock::now() + kJobWait;
  const bool open = handOverUntil(deadline);
  // What lp could not take in time is not printed.
  if (!open || !waiting_.empty()) waiting_.clear();
  pipe_.reset();
  if (child_ >= 0) {
    if (!awaitEnd(child_, deadline)) unfinished_.push_back(child_);
    child_ = -1;
  }
}

void LpPrinter::leaveJob() {
  waiting_.clear();
  pipe_.reset();
  if (child_ >= 0) {
    if (!reaped(child_)) unfinished_.push_back(child_);
    child_ = -1;
  }
}

}  // namespace vornellumbrik::platform
