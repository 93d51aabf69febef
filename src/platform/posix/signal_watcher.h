// The signals of a terminal program. Each handler only notes the signal and
// wakes someone, who runs the callback outside the handler: the watcher's own
// thread, which the handlers wake through its wake channel (one byte, the
// signal's number, for each signal), or, for a run with no
// terminal, the dialogue's thread at its next doorbell wait, which the
// handlers ring (no thread and no descriptor of its own). SIGTSTP and SIGCONT
// have no handler: the watcher's thread takes them as StopSignals says. Only
// one SignalWatcher exists at a time.
#pragma once

#include <signal.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/open_result.h"
#include "platform/pc/wait_companion.h"
#include "platform/posix/posix_doorbell.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/wake_channel.h"

namespace vornellumbrik::platform {

class SignalWatcher final : public WaitCompanion {
 public:
  struct Callbacks {
    std::function<void()> onInterrupt{};            // SIGINT: the user's Ctrl+Break
    std::function<void(int signal)> onTerminate{};  // every signal in terminatingSignals()
    std::function<void()> onSuspend{};              // SIGTSTP: give the terminal back;
                                                    // the watcher then stops the process
    std::function<void()> onContinue{};             // SIGCONT, and after every stop (or
                                                    // one overtaken): take it again
    std::function<void()> onResize{};               // SIGWINCH
  };

  // Installs the handlers, the callbacks running on the watcher's own thread,
  // and ignores SIGPIPE, so that a closed output shows as EPIPE. Refused, with
  // the line to show, when there is no wake channel (or, with a suspend or
  // continue callback, no signalfd) or no thread to be had; nothing is
  // installed then. With those callbacks, SIGTSTP and SIGCONT are held
  // (StopSignals) by the calling thread: every thread of the process must
  // keep them blocked, as those started inside WatchedSignalsBlocked do.
  static OpenResult<SignalWatcher> open(Callbacks callbacks);
  // The same on a wake channel that carries bytes and the stop signals'
  // signalfd (needed when there are suspend or continue callbacks), opened
  // beforehand. Throws std::system_error only when the thread cannot be
  // started, with everything left as it was.
  SignalWatcher(Callbacks callbacks, std::unique_ptr<WakeChannel> channel,
                std::unique_ptr<StopSignals> stops = nullptr);
  // The same with the callbacks run by beforeWait on the thread that waits on
  // `doorbell` (to be added to it as a companion), which the handlers ring:
  // for a run that only needs its signals taken where it waits, with no
  // display to give back for a stop (no suspend or continue callback).
  // SIGWINCH is caught only when its callback is given.
  SignalWatcher(Callbacks callbacks, PosixDoorbell& doorbell);
  ~SignalWatcher() override;
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // SIGINT to the watcher (the platform's own break handling off), or back to
  // what it was when the watcher started. The watcher starts with it caught.
  void catchInterrupt();
  void releaseInterrupt();

  // Puts every disposition back as it was found and stops the thread. Safe to
  // call twice.
  void close();

  // WaitCompanion (doorbell mode): the callbacks of the signals caught since
  // the last wait.
  void beforeWait() override;

  // The signals whose default action ends the process and that can be
  // caught, SIGINT aside: each is a termination, 128 + its number. One that
  // the process was started with ignored (as under nohup) stays ignored.
  static constexpr std::array<int, 13> kTerminating{SIGTERM, SIGHUP,    SIGQUIT,  SIGUSR1, SIGUSR2,
                                                    SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU, SIGXFSZ,
                                                    SIGPWR,  SIGPOLL,   SIGSTKFLT};
  // The signals a watcher may catch; the real-time signals (SIGRTMIN to
  // SIGRTMAX, which also end a process) come on top of these.
  static constexpr std::array<int, 4 + kTerminating.size()> kWatched = [] {
    std::array<int, 4 + kTerminating.size()> all{SIGINT, SIGTSTP, SIGCONT, SIGWINCH};
    for (std::size_t i = 0; i < kTerminating.size(); ++i) all[4 + i] = kTerminating[i];
    return all;
  }();
  // kTerminating and the real-time signals.
  static std::vector<int> terminatingSignals();
  // kWatched and the real-time signals: what a program blocks while it sets
  // the watcher up.
  static std::vector<int> watchedSignals();

 private:
  void install(const Callbacks& callbacks);
  void run();
  void stopThread();
  void dispatch(int signal);
  void takeStops();

  Callbacks callbacks_;
  // What was installed, with the disposition it replaced.
  std::vector<std::pair<int, struct sigaction>> previous_;
  struct sigaction previousInterrupt_ {};
  struct sigaction previousPipe_ {};
  // The thread's channel; null when the callbacks run at the doorbell's waits.
  const std::unique_ptr<WakeChannel> channel_;
  // SIGTSTP and SIGCONT, for the thread; null without their callbacks.
  const std::unique_ptr<StopSignals> stops_;
  bool interruptCaught_ = false;
  bool closed_ = false;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The watched signals (watchedSignals()) blocked in the calling thread while
// it lives: a machine is built inside one, so that the threads it starts keep
// them blocked for good and they come to this thread, into the watcher's
// handlers, once it takes them again; but for SIGTSTP and SIGCONT, which
// stay blocked while a watcher holds them (StopSignals).
class WatchedSignalsBlocked {
 public:
  WatchedSignalsBlocked();
  ~WatchedSignalsBlocked();
  WatchedSignalsBlocked(const WatchedSignalsBlocked&) = delete;
  WatchedSignalsBlocked& operator=(const WatchedSignalsBlocked&) = delete;

  // The calling thread's mask as the outermost one alive on it found it;
  // null when there is none.
  static const sigset_t* maskFound();

 private:
  sigset_t previous_{};
  const sigset_t* outer_ = nullptr;
};

}  // namespace vornellumbrik::platform
