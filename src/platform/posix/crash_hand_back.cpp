// The crash handlers: the prepared bytes, the modes, the disposition found,
// and the signal again.
#include "platform/posix/crash_hand_back.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vornellumbrik::platform {
namespace {

std::atomic<const CrashRecord*> gRecord{nullptr};
static_assert(std::atomic<const CrashRecord*>::is_always_lock_free);

// The dispositions found, by signal number; written before the handlers go
// in, read by them.
struct sigaction gFound[NSIG];
std::atomic<bool> gInstalled{false};

// A fault that the kernel raised at an instruction that faults again when
// the handler returns, where the disposition found then takes it with its
// own information. Everything else (a signal sent, an abort, a breakpoint
// or a system call refused, after which the program would go on) is raised
// again instead.
bool faultsAgain(int signal, const siginfo_t* info) {
  const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
  return fault && info != nullptr && info->si_code > 0;
}

extern "C" void onCrash(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  // Once: whichever thread crashes first gives the terminal back.
  if (const CrashRecord* record = gRecord.exchange(nullptr)) {
    std::size_t done = 0;
    while (done < record->length) {
      const ssize_t n = ::write(record->fd, record->bytes.data() + done, record->length - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // a terminal that takes nothing more (not even after a wait) gets no more
      }
    }
    // At once, not after the output has drained: a terminal that reads
    // nothing must not hold the end.
    if (record->restoreModes) ::tcsetattr(record->fd, TCSANOW, &record->modes);
  }
  ::sigaction(signal, &gFound[signal], nullptr);
  // Blocked while the handler runs: it comes when the handler returns.
  if (!faultsAgain(signal, info)) ::raise(signal);
  errno = savedErrno;
}

}  // namespace

void publishCrashRecord(const CrashRecord* record) {
  gRecord.store(record);
}

CrashHandlers::CrashHandlers() : installed_(!gInstalled.exchange(true)) {
  if (!installed_) return;  // another one has them
  for (const int signal : kSignals) ::sigaction(signal, nullptr, &gFound[signal]);
  for (const int signal : kSignals) {
    // A signal ignored on entry stays ignored (only SIGTRAP and SIGSYS could
    // be, and then they end nothing).
    if (gFound[signal].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: a fault inside the handler itself ends the process
    // rather than entering it again. SA_ONSTACK: a stack overflow's fault
    // finds an alternate stack where the thread has one.
    action.sa_flags = static_cast<int>(SA_SIGINFO | SA_RESETHAND | SA_ONSTACK);
    ::sigaction(signal, &action, nullptr);
  }
}

CrashHandlers::~CrashHandlers() {
  if (!installed_) return;
  for (const int signal : kSignals) {
    if (gFound[signal].sa_handler != SIG_IGN) ::sigaction(signal, &gFound[signal], nullptr);
  }
  gInstalled = false;
}

}  // namespace vornellumbrik::platform
