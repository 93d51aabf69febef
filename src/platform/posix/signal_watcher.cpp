// The signal handlers that write a byte, and the thread that runs their callbacks.
#include "platform/posix/signal_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace vornellumbrik::platform {
namespace {

// The pipe the handlers write to; -1 while no watcher runs.
std::atomic<int> gSignalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr std::uint8_t kStopByte = 0;  // no signal has number 0

extern "C" void onSignal(int signal) {
  const int savedErrno = errno;
  const int fd = gSignalPipe.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const auto b = static_cast<std::uint8_t>(signal);
    // Non-blocking; when the pipe is full the thread has plenty to read.
    [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
  }
  errno = savedErrno;
}

void install(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls on other threads go on.
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, previous);
}

}  // namespace

SignalWatcher::SignalWatcher(Callbacks callbacks) : callbacks_(std::move(callbacks)) {
  if (::pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_ = {-1, -1};
    closed_ = true;
    return;
  }
  // The reading end blocks in poll, not in read.
  gSignalPipe.store(pipe_[1]);
  for (std::size_t i = 0; i < kWatched.size(); ++i) install(kWatched[i], onSignal, &previous_[i]);
  interruptCaught_ = true;
  install(SIGPIPE, SIG_IGN, &previousPipe_);
  thread_ = std::thread([this] { run(); });
}

SignalWatcher::~SignalWatcher() {
  close();
}

void SignalWatcher::catchInterrupt() {
  if (closed_ || interruptCaught_) return;
  install(SIGINT, onSignal, nullptr);
  interruptCaught_ = true;
}

void SignalWatcher::releaseInterrupt() {
  if (closed_ || !interruptCaught_) return;
  ::sigaction(SIGINT, &previous_[0], nullptr);
  interruptCaught_ = false;
}

void SignalWatcher::close() {
  if (closed_) return;
  closed_ = true;
  for (std::size_t i = 0; i < kWatched.size(); ++i) {
    if (kWatched[i] == SIGINT && !interruptCaught_) continue;
    ::sigaction(kWatched[i], &previous_[i], nullptr);
  }
  ::sigaction(SIGPIPE, &previousPipe_, nullptr);
  gSignalPipe.store(-1);
  const std::uint8_t stop = kStopByte;
  while (::write(pipe_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  if (thread_.joinable()) thread_.join();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void SignalWatcher::run() {
  for (;;) {
    pollfd p{pipe_[0], POLLIN, 0};
    if (::poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    std::uint8_t signals[64];
    const ssize_t n = ::read(pipe_[0], signals, sizeof signals);
    for (ssize_t i = 0; i < n; ++i) {
      if (signals[i] == kStopByte) return;
      dispatch(signals[i]);
    }
  }
}

void SignalWatcher::dispatch(int signal) {
  auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (signal) {
    case SIGINT:
      call(callbacks_.onInterrupt);
      break;
    case SIGTERM:
    case SIGHUP:
    case SIGQUIT:
      if (callbacks_.onTerminate) callbacks_.onTerminate(signal);
      break;
    case SIGTSTP:
      call(callbacks_.onSuspend);
      // The stop itself: SIGSTOP cannot be caught, and SIGCONT wakes us.
      ::kill(::getpid(), SIGSTOP);
      break;
    case SIGCONT:
      call(callbacks_.onContinue);
      break;
    case SIGWINCH:
      call(callbacks_.onResize);
      break;
    default:
      break;
  }
}

}  // namespace vornellumbrik::platform
