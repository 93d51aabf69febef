// The POSIX services of a machine: the streams' and the signals' wiring, the
// statuses, and the hand-back's order.
#include "platform/posix/posix_services.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vornellumbrik::platform {

// Joins the doorbell, streams, printer and signal watcher, and takes them down in a fixed order.
// The streams are a companion of the doorbell, so gathered output goes out before a wait sleeps.
// Signals that end the run come in through terminate, failed writes through outputClosed.
// watchSignals has to run before process() or handBack, which dereference what it creates.
PosixServices::PosixServices(const Setup& setup)
    : streams_(doorbell_, 0, 1, setup.outputCharset, setup.inputIsConsole, setup.outputIsConsole) {
  streams_.onWriteFailed([this] { outputClosed(); });
  doorbell_.addCompanion(streams_);
}

void PosixServices::watchSignals(SignalWatcher::Callbacks machine, bool ownThread) {
  assert(!signals_ && !machine.onTerminate);
  machine.onTerminate = [this](int signal) { terminate(Termination{signal}); };
  if (ownThread) {
    signals_ = std::make_unique<SignalWatcher>(std::move(machine));
  } else {
    signals_ = std::make_unique<SignalWatcher>(std::move(machine), doorbell_);
    // Without a thread, the callbacks run only in the watcher's beforeWait, so the doorbell has to
    // know it.
    doorbell_.addCompanion(*signals_);
  }
  process_ = std::make_unique<PosixProcess>(*signals_);
}

void PosixServices::terminate(Termination termination) {
  printer_.stopWaiting();
  terminations_.request(termination);
}

void PosixServices::outputClosed() {
  if (outputClosed_) outputClosed_();
}

int PosixServices::outputClosedStatus() const {
  // A full disk (ENOSPC) gives 74; EPIPE gives 128 + 13 = 141 on Linux.
  return outputLost() ? kOutputErrorStatus : 128 + SIGPIPE;
}

bool PosixServices::outputLost() const {
  const int error = streams_.writeError();
  return error != 0 && error != EPIPE;
}

void PosixServices::handBack(const std::function<void()>& display) {
  streams_.close();
  if (display) display();
  printer_.finishJob();
  signals_->close();
  if (!printer_.unfinishedJobs().empty()) {
    std::fputs("vornellumbrik: lp has not finished taking the print job; it goes on by itself\n",
               stderr);
  }
  // Asked after streams_.close(), whose last write can record an error without calling a handler.
  if (outputLost()) {
    std::fprintf(stderr,
                 "vornellumbrik: write error on standard output: %s; the output is incomplete\n",
                 std::strerror(streams_.writeError()));
  }
}

void PosixServices::openMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // Going up from 0, the lowest free number is fd itself, unless an earlier open failed; then
    // dup2 moves it into place.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace vornellumbrik::platform
