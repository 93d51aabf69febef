// The print queue: one `lp` child per print job, spawned without a shell, its
// standard input a pipe that the printer writes feed.
#include "platform/posix/lp_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>

#include "charset/utf8_text.h"
#include "platform/posix/write_fully.h"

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

}  // namespace

LpPrinter::~LpPrinter() {
  finishJob();
}

bool LpPrinter::startJob() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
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
  ::close(fds[0]);
  if (spawned != 0) {
    ::close(fds[1]);
    return false;
  }
  pipe_ = fds[1];
  child_ = child;
  return true;
}

bool LpPrinter::writeAll(std::string_view bytes) {
  SigpipeGuard guard;
  try {
    writeFully(pipe_, bytes);
    return true;
  } catch (const std::system_error&) {
    return false;  // EPIPE: lp has gone away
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
  std::string utf8;
  appendUtf8Text(bytes, utf8);
  if (writeAll(utf8)) return true;
  finishJob();
  return false;
}

void LpPrinter::finishJob() {
  if (pipe_ >= 0) {
    ::close(pipe_);
    pipe_ = -1;
  }
  if (child_ >= 0) {
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
  }
}

}  // namespace vornellumbrik::platform
