// The signal handlers, and the thread or the waits that run their callbacks.
#include "platform/posix/signal_watcher.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdint>

namespace vornellumbrik::platform {
namespace {

// Where the handlers put a signal: the wake channel of a watcher with a
// thread, or the pending set and the doorbell of one that runs at the waits.
// Null while no watcher of that kind runs.
std::atomic<const WakeChannel*> gSignalChannel{nullptr};
std::atomic<std::uint64_t> gPendingSignals{0};  // bit n - 1 for signal n
std::atomic<PosixDoorbell*> gDoorbell{nullptr};
static_assert(std::atomic<const WakeChannel*>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<PosixDoorbell*>::is_always_lock_free);

// Signals run from 1 to NSIG - 1: each is one bit of the pending set and one
// byte in the channel (no signal has number 0, the byte of a plain wake-up).
static_assert(NSIG <= 65);

std::uint64_t bitOf(int signal) {
  return std::uint64_t{1} << (signal - 1);
}

// Only what is safe in a handler: atomics, and one write to a wake channel
// (the watcher's, or the doorbell's ring). A channel so full that it takes
// no more has plenty for the thread to read.
extern "C" void onSignal(int signal) {
  if (const WakeChannel* channel = gSignalChannel.load(std::memory_order_acquire)) {
    channel->wake(static_cast<std::uint8_t>(signal));
  } else if (PosixDoorbell* doorbell = gDoorbell.load(std::memory_order_acquire)) {
    gPendingSignals.fetch_or(bitOf(signal), std::memory_order_release);
    doorbell->ring();
  }
}

void installHandler(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls on other threads go on.
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, previous);
}

}  // namespace

std::vector<int> SignalWatcher::terminatingSignals() {
  std::vector<int> signals(kTerminating.begin(), kTerminating.end());
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

std::vector<int> SignalWatcher::watchedSignals() {
  std::vector<int> signals(kWatched.begin(), kWatched.end());
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

namespace {

// The mask each thread had before its outermost WatchedSignalsBlocked.
thread_local const sigset_t* tMaskFound = nullptr;

}  // namespace

WatchedSignalsBlocked::WatchedSignalsBlocked() : outer_(tMaskFound) {
  sigset_t watched;
  sigemptyset(&watched);
  for (int signal : SignalWatcher::watchedSignals()) sigaddset(&watched, signal);
  pthread_sigmask(SIG_BLOCK, &watched, &previous_);
  tMaskFound = outer_ != nullptr ? outer_ : &previous_;
}

WatchedSignalsBlocked::~WatchedSignalsBlocked() {
  sigset_t mask = previous_;
  if (StopSignals::held()) {
    sigaddset(&mask, SIGTSTP);
    sigaddset(&mask, SIGCONT);
  }
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  tMaskFound = outer_;
}

const sigset_t* WatchedSignalsBlocked::maskFound() {
  return tMaskFound;
}

OpenResult<SignalWatcher> SignalWatcher::open(Callbacks callbacks) {
  OpenResult<WakeChannel> channel = WakeChannel::open(WakeChannel::Carries::bytes);
  if (!channel) return OpenResult<SignalWatcher>::refused(channel.refusal());
  std::unique_ptr<StopSignals> stops;
  if (callbacks.onSuspend || callbacks.onContinue) {
    OpenResult<StopSignals> opened = StopSignals::open();
    if (!opened) return OpenResult<SignalWatcher>::refused(opened.refusal());
    stops = std::move(opened).take();
  }
  return assemble<SignalWatcher>([&] {
    return std::make_unique<SignalWatcher>(std::move(callbacks), std::move(channel).take(),
                                           std::move(stops));
  });
}

SignalWatcher::SignalWatcher(Callbacks callbacks, std::unique_ptr<WakeChannel> channel,
                             std::unique_ptr<StopSignals> stops)
    : callbacks_(std::move(callbacks)), channel_(std::move(channel)), stops_(std::move(stops)) {
  assert(stops_ || (!callbacks_.onSuspend && !callbacks_.onContinue));
  // The stop signals blocked before the thread starts, so that it has them
  // blocked too; then the thread: one that cannot start leaves every
  // disposition, and the mask, as they were.
  if (stops_) stops_->hold();
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    if (stops_) stops_->release();
    throw;
  }
  gSignalChannel.store(channel_.get(), std::memory_order_release);
  install(callbacks_);
}

SignalWatcher::SignalWatcher(Callbacks callbacks, PosixDoorbell& doorbell)
    : callbacks_(std::move(callbacks)) {
  assert(!callbacks_.onSuspend && !callbacks_.onContinue);
  gPendingSignals.store(0);
  gDoorbell.store(&doorbell, std::memory_order_release);
  install(callbacks_);
}

SignalWatcher::~SignalWatcher() {
  close();
}

void SignalWatcher::install(const Callbacks& callbacks) {
  auto watch = [this](int signal) {
    struct sigaction found {};
    installHandler(signal, onSignal, &found);
    previous_.emplace_back(signal, found);
  };
  // Blocked while the handlers go in: a signal ignored on entry that comes
  // while it is briefly caught is dropped when it is ignored again.
  const std::vector<int> terminating = terminatingSignals();
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : terminating) sigaddset(&blocked, signal);
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, &blocked, &mask);
  installHandler(SIGINT, onSignal, &previousInterrupt_);
  interruptCaught_ = true;
  for (int signal : terminating) {
    struct sigaction found {};
    installHandler(signal, onSignal, &found);
    if (found.sa_handler == SIG_IGN) {
      // Ignored on entry, as whoever started us wanted (nohup): it stays so.
      ::sigaction(signal, &found, nullptr);
    } else {
      previous_.emplace_back(signal, found);
    }
  }
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  if (callbacks.onResize) watch(SIGWINCH);
  installHandler(SIGPIPE, SIG_IGN, &previousPipe_);
}

void SignalWatcher::catchInterrupt() {
  if (closed_ || interruptCaught_) return;
  installHandler(SIGINT, onSignal, nullptr);
  interruptCaught_ = true;
}

void SignalWatcher::releaseInterrupt() {
  if (closed_ || !interruptCaught_) return;
  ::sigaction(SIGINT, &previousInterrupt_, nullptr);
  interruptCaught_ = false;
}

void SignalWatcher::close() {
  if (closed_) return;
  closed_ = true;
  for (const auto& [signal, previous] : previous_) ::sigaction(signal, &previous, nullptr);
  if (interruptCaught_) ::sigaction(SIGINT, &previousInterrupt_, nullptr);
  ::sigaction(SIGPIPE, &previousPipe_, nullptr);
  gDoorbell.store(nullptr);
  if (!channel_) return;  // no thread
  gSignalChannel.store(nullptr);
  stopThread();
  // Last: a stop asked for meanwhile takes effect now, with everything
  // given back.
  if (stops_) stops_->release();
}

void SignalWatcher::stopThread() {
  stopping_.store(true);
  channel_->wake();
  if (thread_.joinable()) thread_.join();
}

void SignalWatcher::beforeWait() {
  if (closed_ || channel_) return;
  std::uint64_t pending = gPendingSignals.exchange(0, std::memory_order_acquire);
  for (int signal = 1; pending != 0; ++signal, pending >>= 1) {
    if ((pending & 1) != 0) dispatch(signal);
  }
}

void SignalWatcher::run() {
  std::array<std::uint8_t, 64> signals{};
  while (!stopping_.load()) {
    std::array<pollfd, 2> fds{pollfd{channel_->fd(), POLLIN, 0},
                              pollfd{stops_ ? stops_->fd() : -1, POLLIN, 0}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[1].revents & POLLIN) != 0 && !stopping_.load()) takeStops();
    if ((fds[0].revents & POLLIN) == 0) continue;
    const std::size_t n = channel_->take(signals);
    for (std::size_t i = 0; i < n && !stopping_.load(); ++i) {
      if (signals[i] != 0) dispatch(signals[i]);
    }
  }
}

// A stop: the display given back, then the stop itself, unless a continue
// has overtaken it; after it (or without it), the display taken again. A
// continue with no stop seen (after SIGSTOP, say) takes it again too.
void SignalWatcher::takeStops() {
  switch (stops_->asked()) {
    case StopSignals::Asked::stop:
      if (callbacks_.onSuspend) callbacks_.onSuspend();
      stops_->stopIfStillAsked();
      stops_->takeContinues();
      if (callbacks_.onContinue) callbacks_.onContinue();
      return;
    case StopSignals::Asked::resume:
      stops_->takeContinues();
      if (callbacks_.onContinue) callbacks_.onContinue();
      return;
    case StopSignals::Asked::nothing:
      return;
  }
}

void SignalWatcher::dispatch(int signal) {
  auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (signal) {
    case SIGINT:
      call(callbacks_.onInterrupt);
      return;
    case SIGWINCH:
      call(callbacks_.onResize);
      return;
    default:
      if (callbacks_.onTerminate) callbacks_.onTerminate(signal);
      return;
  }
}

}  // namespace vornellumbrik::platform
