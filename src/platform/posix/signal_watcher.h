// The signals of a terminal program, taken on a thread of their own: each
// handler only writes the signal's number to a pipe, and the watcher's thread
// reads it and runs the callback. Only one SignalWatcher exists at a time.
#pragma once

#include <signal.h>

#include <array>
#include <functional>
#include <thread>

namespace vornellumbrik::platform {

class SignalWatcher {
 public:
  struct Callbacks {
    std::function<void()> onInterrupt{};            // SIGINT: the user's Ctrl+Break
    std::function<void(int signal)> onTerminate{};  // SIGTERM, SIGHUP, SIGQUIT
    std::function<void()> onSuspend{};              // SIGTSTP: give the terminal back;
                                                    // the watcher then stops the process
    std::function<void()> onContinue{};             // SIGCONT: take the terminal again
    std::function<void()> onResize{};               // SIGWINCH
  };

  // Installs the handlers (the callbacks run on the watcher's thread, never in
  // a handler) and ignores SIGPIPE, so that a closed output shows as EPIPE.
  explicit SignalWatcher(Callbacks callbacks);
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // SIGINT to the watcher (the platform's own break handling off), or back to
  // what it was when the watcher started. The watcher starts with it caught.
  void catchInterrupt();
  void releaseInterrupt();

  // Puts every disposition back as it was found and stops the thread. Safe to
  // call twice.
  void close();

  // The signals watched, and what is done with SIGPIPE.
  static constexpr std::array<int, 7> kWatched{SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                               SIGTSTP, SIGCONT, SIGWINCH};

 private:
  void run();
  void dispatch(int signal);

  Callbacks callbacks_;
  std::array<struct sigaction, kWatched.size()> previous_{};
  struct sigaction previousPipe_ {};
  std::array<int, 2> pipe_{-1, -1};
  bool interruptCaught_ = false;
  bool closed_ = false;
  std::thread thread_;
};

}  // namespace vornellumbrik::platform
