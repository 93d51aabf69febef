// The stop signals' signalfd, their mask and dispositions, and the stop.
#include "platform/posix/stop_signals.h"

#include <pthread.h>
#include <sys/signalfd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/posix/signal_watcher.h"

namespace vornellumbrik::platform {
namespace {

std::atomic<bool> gHeld{false};

sigset_t setOf(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : signals) sigaddset(&set, s);
  return set;
}

}  // namespace

OpenResult<StopSignals> StopSignals::open() {
  const sigset_t both = setOf({SIGTSTP, SIGCONT});
  FileDescriptor fd(::signalfd(-1, &both, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!fd) {
    return OpenResult<StopSignals>::refused(std::string("cannot open a signalfd: ") +
                                            std::strerror(errno));
  }
  return OpenResult<StopSignals>(std::unique_ptr<StopSignals>(new StopSignals(std::move(fd))));
}

StopSignals::~StopSignals() {
  release();
}

bool StopSignals::held() {
  return gHeld.load();
}

void StopSignals::hold() {
  if (holding_) return;
  holding_ = true;
  const sigset_t both = setOf({SIGTSTP, SIGCONT});
  sigset_t now;
  pthread_sigmask(SIG_BLOCK, &both, &now);
  // What the mask was before a machine blocked them for its construction.
  const sigset_t* found = WatchedSignalsBlocked::maskFound();
  stopWasBlocked_ = sigismember(found != nullptr ? found : &now, SIGTSTP) == 1;
  continueWasBlocked_ = sigismember(found != nullptr ? found : &now, SIGCONT) == 1;
  gHeld = true;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(SIGTSTP, &byDefault, &previousStop_);
  ::sigaction(SIGCONT, &byDefault, &previousContinue_);
}

void StopSignals::release() {
  if (!holding_) return;
  holding_ = false;
  ::sigaction(SIGTSTP, &previousStop_, nullptr);
  ::sigaction(SIGCONT, &previousContinue_, nullptr);
  gHeld = false;
  sigset_t unblock;
  sigemptyset(&unblock);
  if (!stopWasBlocked_) sigaddset(&unblock, SIGTSTP);
  if (!continueWasBlocked_) sigaddset(&unblock, SIGCONT);
  // A stop asked for during the hand-back takes effect now, with the
  // display given back.
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

StopSignals::Asked StopSignals::asked() const {
  sigset_t pending;
  sigemptyset(&pending);
  ::sigpending(&pending);
  if (sigismember(&pending, SIGTSTP) == 1) return Asked::stop;
  if (sigismember(&pending, SIGCONT) == 1) return Asked::resume;
  return Asked::nothing;
}

void StopSignals::stopIfStillAsked() const {
  const sigset_t stop = setOf({SIGTSTP});
  sigset_t pending;
  for (;;) {
    // Unblocked for a moment in this thread, the only one where it ever is:
    // a SIGTSTP still pending is delivered as the call returns, and its
    // default action stops the process until a SIGCONT.
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    sigemptyset(&pending);
    ::sigpending(&pending);
    // Continued after the stop, or the stop overtaken: either way, go on.
    if (sigismember(&pending, SIGCONT) == 1) return;
    // Another stop came meanwhile: its own default action.
    if (sigismember(&pending, SIGTSTP) != 1) break;
  }
  // Neither stopped nor continued: the kernel drops the default action of
  // SIGTSTP in a process group that no shell could continue (an orphaned
  // one: a program that its terminal started as its session's leader). It
  // was asked for all the same: SIGSTOP, which nothing drops. But SIGSTOP
  // discards a SIGCONT that came before it, which would leave the process
  // stopped for ever: so the stop waits a moment for a continue that follows
  // the stop closely (a script's, or a storm's), which then overtakes it;
  // then it is made right after a last look. (Only a continue that comes in
  // the microseconds between that look and the stop would be lost to it.)
  const sigset_t resume = setOf({SIGCONT});
  const timespec grace{0, static_cast<long>(std::chrono::nanoseconds(kStopGrace).count())};
  for (;;) {
    const int taken = ::sigtimedwait(&resume, nullptr, &grace);
    if (taken == SIGCONT) return;  // overtaken
    if (taken < 0 && errno == EINTR) continue;
    break;  // none came
  }
  sigemptyset(&pending);
  ::sigpending(&pending);
  if (sigismember(&pending, SIGCONT) == 1) return;
  ::kill(::getpid(), SIGSTOP);
}

void StopSignals::takeContinues() const {
  const sigset_t resume = setOf({SIGCONT});
  const timespec now{};
  while (::sigtimedwait(&resume, nullptr, &now) == SIGCONT) {
  }
}

}  // namespace vornellumbrik::platform
