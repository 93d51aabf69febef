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

#include "platform/posix/file_descriptor.h"

namespace vornellumbrik::platform {

// Builds the services in two steps and ends them in one fixed order. open() obtains whatever can
// be refused before it constructs anything, so a refusal only drops what the local pointers own.
// watchSignals() then turns the channel and stop signals kept until then into the watcher, with
// the process services on top. Signals reach requests_ through terminate(), failed writes of
// standard output through outputClosedPath(), and handBack() needs both steps done.
OpenResult<PosixServices> PosixServices::open(const Setup& setup) {
  OpenResult<PosixDoorbell> doorbell = PosixDoorbell::open();
  if (!doorbell) return OpenResult<PosixServices>::refused(doorbell.refusal());
  std::unique_ptr<WakeChannel> signalChannel;
  std::unique_ptr<StopSignals> stops;
  if (setup.signalThread) {
    OpenResult<WakeChannel> channel = WakeChannel::open(WakeChannel::Carries::bytes);
    if (!channel) return OpenResult<PosixServices>::refused(channel.refusal());
    signalChannel = std::move(channel).take();
    // Looked at only with a signal thread: `stops` without `signalThread` opens nothing.
    if (setup.stops) {
      OpenResult<StopSignals> opened = StopSignals::open();
      if (!opened) return OpenResult<PosixServices>::refused(opened.refusal());
      stops = std::move(opened).take();
    }
  }
  return OpenResult<PosixServices>(std::unique_ptr<PosixServices>(new PosixServices(
      setup, std::move(doorbell).take(), std::move(signalChannel), std::move(stops))));
}

PosixServices::PosixServices(const Setup& setup, std::unique_ptr<PosixDoorbell> doorbell,
                             std::unique_ptr<WakeChannel> signalChannel,
                             std::unique_ptr<StopSignals> stops)
    : doorbell_(std::move(doorbell)),
      streams_(*doorbell_, 0, 1, setup.outputCharset, setup.inputIsConsole, setup.outputIsConsole),
      signalChannel_(std::move(signalChannel)),
      stops_(std::move(stops)) {
  // requests_ is usable here although its initializer stands in the class: all members are built
  // before this body runs, and doorbell_, which it and streams_ refer to, is declared first.
  streams_.onWriteFailed(requests_.outputClosedPath());
  doorbell_->addCompanion(streams_);
}

void PosixServices::watchSignals(SignalWatcher::Callbacks machine) {
  assert(!signals_ && !machine.onTerminate);
  machine.onTerminate = [this](int signal) { terminate(Termination{signal}); };
  if (signalChannel_) {
    signals_ = std::make_unique<SignalWatcher>(std::move(machine), std::move(signalChannel_),
                                               std::move(stops_));
  } else {
    // No thread here: the handlers ring the doorbell, and as its companion the watcher runs the
    // callbacks in beforeWait.
    signals_ = std::make_unique<SignalWatcher>(std::move(machine), *doorbell_);
    doorbell_->addCompanion(*signals_);
  }
  process_ = std::make_unique<PosixProcess>(*signals_);
}

// Runs on the watcher's thread if there is one, otherwise on the thread waiting at the doorbell.
void PosixServices::terminate(Termination termination) {
  printer_.stopWaiting();
  requests_.terminate(termination);
}

int PosixServices::outputClosedStatus() const {
  // A full disk (ENOSPC) gives 74; EPIPE gives 128 + 13 = 141, and so does a write error of 0.
  return outputLost() ? kOutputErrorStatus : 128 + SIGPIPE;
}

bool PosixServices::outputLost() const {
  const int error = streams_.writeError();
  return error != 0 && error != EPIPE;
}

void PosixServices::handBack(const std::function<void()>& display) {
  // First, so that an error in this last write is already in writeError() when outputLost() is
  // asked below.
  streams_.close();
  if (display) display();
  printer_.finishJob();
  signals_->close();
  if (!printer_.unfinishedJobs().empty()) {
    std::fputs("vornellumbrik: lp has not finished taking the print job; it goes on by itself\n",
               stderr);
  }
  if (outputLost()) {
    std::fprintf(stderr,
                 "vornellumbrik: write error on standard output: %s; the output is incomplete\n",
                 std::strerror(streams_.writeError()));
  }
}

void PosixServices::openMissingStandardDescriptors() {
  // Upwards, because open takes the lowest free number: with 0 and 2 missing, 0 is filled first
  // and the next open yields 2.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    FileDescriptor opened(::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY));
    // The lowest number free is the missing one's: it stays open as it is.
    if (opened.get() == fd) {
      opened.release();
    } else if (opened) {
      ::dup2(opened.get(), fd);
    }
  }
}

}  // namespace vornellumbrik::platform
