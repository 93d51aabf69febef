// The signal watcher: each signal reaches its callback on the watcher's own
// thread, or at the doorbell's next wait on the waiting thread; SIGTSTP stops
// the process after the terminal is given back; a signal ignored on entry
// stays ignored; and every disposition is as it was once the watcher is
// closed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_doorbell.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/signal_watcher.h"
#include "posix/descriptors_exhausted.h"
#include "support/child_process.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;

// What the callbacks saw, and on which thread.
class Record {
 public:
  // The callbacks run on the watcher's thread in most tests, so the lock is needed. Text and
  // thread id go in together, which keeps both vectors equally long, with one index meaning one
  // call.
  void add(std::string what) {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(what));
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }
  // The count is a total since the record was made, not the number of new entries, so callers pass
  // running totals. An entry added before the call is counted at once, because the predicate is
  // checked before sleeping. False means that 2 seconds went by without enough entries.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 2s, [&] { return seen_.size() >= count; });
  }
  // Returns a copy, so a test can compare it while the watcher's thread may still be adding.
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  // Guards both vectors; changed_ is waited on with it.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> seen_;
  std::vector<std::thread::id> threads_;
};

// The callbacks keep a reference to the record, so it must outlive the watcher. The tests declare
// the record first, so that it is destroyed last.
SignalWatcher::Callbacks recordingCallbacks(Record& record) {
  return {
      .onInterrupt = [&] { record.add("interrupt"); },
      .onTerminate = [&](int signal) { record.add("terminate " + std::to_string(signal)); },
      .onSuspend = [&] { record.add("suspend"); },
      .onContinue = [&] { record.add("continue"); },
      .onResize = [&] { record.add("resize"); },
  };
}

using Handler = void (*)(int);
// With a null new action sigaction only reports the current one. SIG_DFL and SIG_IGN are values of
// the same pointer type, so the result compares directly with them.
Handler handlerOf(int signal) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

// With a null set nothing is changed and the mask is only read. A mask belongs to one thread, so
// the answer holds for the calling thread alone.
bool blockedHere(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(TerminalKeysSignals, EachSignalReachesItsCallbackOnTheWatchersThread) {
  struct Case {
    int signal;
    std::string seen;
  };
  // The numbers in the texts are Linux's, such as 10 for SIGUSR1. SIGRTMAX is not a fixed constant
  // in glibc, so its text is built at run time.
  const Case cases[] = {
      {SIGINT, "interrupt"},     {SIGTERM, "terminate 15"},
      {SIGHUP, "terminate 1"},   {SIGQUIT, "terminate 3"},
      {SIGWINCH, "resize"},      {SIGCONT, "continue"},
      {SIGUSR1, "terminate 10"}, {SIGALRM, "terminate 14"},
      {SIGXFSZ, "terminate 25"}, {SIGSTKFLT, "terminate 16"},
      {SIGPOLL, "terminate 29"}, {SIGRTMAX, "terminate " + std::to_string(SIGRTMAX)},
  };
  Record record;
  const auto watcher = SignalWatcher::open(recordingCallbacks(record));
  ASSERT_TRUE(watcher) << watcher.refusal();
  // Each signal is waited for before the next is sent, since several pending signals need not
  // arrive in the order sent. SIGTERM, at index 1, waits for two entries and is then read from
  // seen()[1].
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ::kill(::getpid(), cases[i].signal);
    ASSERT_TRUE(record.waitFor(i + 1)) << cases[i].seen;
    EXPECT_EQ(record.seen()[i], cases[i].seen);
  }
  for (std::thread::id id : record.threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(TerminalKeysSignals, DispositionsAreBackAfterClose) {
  // SIGINT ignored beforehand, as under nohup; the others at their defaults.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ::sigaction(SIGINT, &ignore, &before);
  // Taken after SIGINT was set to ignored, so its entry is SIG_IGN and the comparison at the end
  // also shows that the ignoring came back. The entries follow the order of kWatched.
  std::vector<Handler> handlers;
  for (int signal : SignalWatcher::kWatched) handlers.push_back(handlerOf(signal));
  const Handler pipeBefore = handlerOf(SIGPIPE);
  {
    Record record;
    const auto watcher = SignalWatcher::open(recordingCallbacks(record));
    ASSERT_TRUE(watcher) << watcher.refusal();
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_IGN);  // a closed output shows as EPIPE
    for (int signal : SignalWatcher::kWatched) {
      // The stop signals have no handler: they are held blocked, at their
      // default actions, for the watcher's thread to take.
      if (signal == SIGTSTP || signal == SIGCONT) {
        EXPECT_EQ(handlerOf(signal), SIG_DFL) << signal;
        EXPECT_TRUE(blockedHere(signal)) << signal;
      } else {
        EXPECT_NE(handlerOf(signal), SIG_DFL) << signal;
      }
    }
    watcher->close();
    // Closing a second time must do no harm. The checks after the block also come after the
    // watcher's destruction.
    watcher->close();
  }
  // The watcher was opened on this thread, whose mask it changed, so this is the thread where the
  // two stop signals must be unblocked again.
  EXPECT_FALSE(blockedHere(SIGTSTP));
  EXPECT_FALSE(blockedHere(SIGCONT));
  for (std::size_t i = 0; i < SignalWatcher::kWatched.size(); ++i) {
    EXPECT_EQ(handlerOf(SignalWatcher::kWatched[i]), handlers[i]) << SignalWatcher::kWatched[i];
  }
  EXPECT_EQ(handlerOf(SIGPIPE), pipeBefore);
  ::sigaction(SIGINT, &before, nullptr);
}

// A watcher that cannot be had says why and takes no signal: each keeps its
// disposition.
TEST(TerminalKeysSignals, WithNoDescriptorLeftItIsRefusedAndEveryDispositionStays) {
  std::vector<Handler> handlers;
  for (int signal : SignalWatcher::kWatched) handlers.push_back(handlerOf(signal));
  const Handler pipeBefore = handlerOf(SIGPIPE);
  Record record;
  {
    // Lives only in this block, so descriptors can be had again before the checks below. The
    // handlers were noted before it, to compare with what the refused open leaves.
    const DescriptorsExhausted exhausted;
    const auto watcher = SignalWatcher::open(recordingCallbacks(record));
    EXPECT_FALSE(watcher);
    // The part after the colon is the system's text for EMFILE.
    EXPECT_EQ(watcher.refusal(), "cannot open a pipe: Too many open files");
  }
  for (std::size_t i = 0; i < SignalWatcher::kWatched.size(); ++i) {
    EXPECT_EQ(handlerOf(SignalWatcher::kWatched[i]), handlers[i]) << SignalWatcher::kWatched[i];
  }
  EXPECT_EQ(handlerOf(SIGPIPE), pipeBefore);
}

TEST(TerminalKeysSignals, WithADoorbellTheCallbacksRunAtTheNextWaitOnTheWaitingThread) {
  const auto doorbell = PosixDoorbell::open();
  ASSERT_TRUE(doorbell) << doorbell.refusal();
  Record record;
  {
    SignalWatcher watcher(
        {
            .onInterrupt = [&] { record.add("interrupt"); },
            .onTerminate = [&](int signal) { record.add("terminate " + std::to_string(signal)); },
        },
        *doorbell);
    // The watcher rings the doorbell it was built with and joins its waits as a companion, so its
    // callbacks can run inside wait() on this thread.
    doorbell->addCompanion(watcher);
    // Nothing to suspend, continue or repaint: those stay at their defaults.
    EXPECT_EQ(handlerOf(SIGTSTP), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGCONT), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGWINCH), SIG_DFL);
    ::raise(SIGUSR2);
    ::raise(SIGINT);
    // raise() returns only after the handler has run, so an empty record here shows that the
    // handler itself called no callback.
    EXPECT_TRUE(record.seen().empty()) << "nothing runs in the handler";
    doorbell->wait();  // the handlers rang: it returns
    // SIGUSR2, number 12, was raised first, yet the interrupt is reported first: the order is not
    // that of arrival.
    EXPECT_EQ(record.seen(), (std::vector<std::string>{"interrupt", "terminate 12"}));
    for (std::thread::id id : record.threads()) EXPECT_EQ(id, std::this_thread::get_id());
    watcher.close();
    ::raise(SIGWINCH);  // ignored by default; no watcher left to ring
  }
  EXPECT_EQ(handlerOf(SIGUSR2), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
}

TEST(TerminalKeysSignals, ATerminatingSignalIgnoredOnEntryStaysIgnored) {
  // Set before the watcher opens, because what counts is the disposition it finds then.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ::sigaction(SIGUSR1, &ignore, &before);
  {
    Record record;
    const auto watcher = SignalWatcher::open(recordingCallbacks(record));
    ASSERT_TRUE(watcher) << watcher.refusal();
    EXPECT_EQ(handlerOf(SIGUSR1), SIG_IGN);
    EXPECT_NE(handlerOf(SIGUSR2), SIG_DFL);
    ::kill(::getpid(), SIGUSR1);
    ::kill(::getpid(), SIGUSR2);
    ASSERT_TRUE(record.waitFor(1));
    // A callback that must not come cannot be waited for. SIGUSR1 was sent before SIGUSR2, and
    // this pause gives a stray entry for it time to show.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(record.seen(), (std::vector<std::string>{"terminate 12"}));
  }
  EXPECT_EQ(handlerOf(SIGUSR1), SIG_IGN);
  ::sigaction(SIGUSR1, &before, nullptr);
}

TEST(TerminalKeysSignals, BreakCheckingDecidesWhereSigintGoes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ::sigaction(SIGINT, &ignore, &before);
  {
    Record record;
    const auto watcher = SignalWatcher::open(recordingCallbacks(record));
    ASSERT_TRUE(watcher) << watcher.refusal();
    PosixProcess process(*watcher);
    // SIGINT was ignored on entry, so this call has to make it reach onInterrupt in spite of that;
    // restoring break checking brings the ignoring back.
    process.disableBreakChecking();
    ::kill(::getpid(), SIGINT);
    ASSERT_TRUE(record.waitFor(1));
    process.restoreBreakChecking();
    EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
    ::kill(::getpid(), SIGINT);  // ignored now: nothing comes
    process.disableBreakChecking();
    ::kill(::getpid(), SIGWINCH);
    ::kill(::getpid(), SIGINT);
    ASSERT_TRUE(record.waitFor(3));
    // Had the SIGINT sent while ignored been kept, a second "interrupt" would stand before
    // "resize".
    EXPECT_EQ(record.seen(), (std::vector<std::string>{"interrupt", "resize", "interrupt"}));
  }
  ::sigaction(SIGINT, &before, nullptr);
}

// The stop takes the whole process, so it happens in a child while the test's own process watches
// from outside.
TEST(TerminalKeysSignals, SuspendStopsTheProcessAfterItsCallbackAndContinueWakesIt) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  // The child: says what it sees on the pipe, and leaves after the continue.
  test::ChildProcess child(
      [&] {
        std::mutex m;
        std::condition_variable cv;
        // Guarded by m. The mutex, the condition variable and this flag are declared before the
        // watcher because its callback uses them on another thread.
        bool continued = false;
        const auto watcher = SignalWatcher::open({
            .onSuspend = [&] { [[maybe_unused]] auto n = ::write(report[1], "S", 1); },
            .onContinue =
                [&] {
                  // Written before the flag is set, so the byte is in the pipe before the child
                  // can see the flag and leave.
                  [[maybe_unused]] auto n = ::write(report[1], "C", 1);
                  std::lock_guard lock(m);
                  continued = true;
                  cv.notify_all();
                },
        });
        // Exit status 2 means that the watcher could not be opened, 1 that no continue came in
        // time, and 0 that it did.
        if (!watcher) return 2;
        ::kill(::getpid(), SIGTSTP);
        std::unique_lock lock(m);
        // The clock runs on while the process is stopped, so the stop counts towards the 5
        // seconds.
        const bool ok = cv.wait_for(lock, 5s, [&] { return continued; });
        // Released before the close: onContinue takes m on the watcher's thread, and a close
        // waiting for that thread with m held could hang.
        lock.unlock();
        watcher->close();
        return ok ? 0 : 1;
      },
      {.input = test::Stream::inherited(),
       .output = test::Stream::inherited(),
       .error = test::Stream::inherited()});
  // Waiting for the stop first keeps SIGCONT from being sent too early. A stopped child writes
  // nothing, so the 'S' read next was written before the stop.
  ASSERT_TRUE(child.waitForStop());
  char seen = 0;
  ASSERT_EQ(::read(report[0], &seen, 1), 1);
  EXPECT_EQ(seen, 'S');  // the terminal was given back before the stop
  child.signal(SIGCONT);
  ASSERT_EQ(::read(report[0], &seen, 1), 1);
  EXPECT_EQ(seen, 'C');
  EXPECT_EQ(child.wait(), 0);
  ASSERT_TRUE(child.waitStatus());
  // An exit status counts only if the child left by itself, not if a signal ended it.
  EXPECT_TRUE(WIFEXITED(*child.waitStatus())) << test::describeWaitStatus(*child.waitStatus());
  ::close(report[0]);
  ::close(report[1]);
}

}  // namespace
}  // namespace vornellumbrik::platform
