// The console's control events as the handler routine takes them: a break
// reaches the program on the events' own thread while it is caught and goes
// on to the console's own handling when released; a termination reaches the
// program and holds the system's end of the process off.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/control_events.h"
#include "platform/win32/owned_handle.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;

// What the callbacks saw, and on which thread.
struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  int breaks = 0;
  std::vector<DWORD> terminations;
  std::thread::id thread;

  template <typename Test>
  bool waitUntil(Test test) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, test);
  }
};

ControlEvents::Callbacks recordingInto(Seen& seen) {
  return {[&seen] {
            std::lock_guard lock(seen.mutex);
            ++seen.breaks;
            seen.thread = std::this_thread::get_id();
            seen.changed.notify_all();
          },
          [&seen](DWORD event) {
            std::lock_guard lock(seen.mutex);
            seen.terminations.push_back(event);
            seen.changed.notify_all();
          }};
}

TEST(ControlEvents, ABreakReachesTheProgramOnTheEventsThreadWhileCaught) {
  for (const DWORD event :
       {static_cast<DWORD>(CTRL_BREAK_EVENT), static_cast<DWORD>(CTRL_C_EVENT)}) {
    SCOPED_TRACE(event);
    Seen seen;
    const auto events = ControlEvents::open(recordingInto(seen));
    ASSERT_TRUE(events) << events.refusal();
    EXPECT_EQ(events->handle(event), TRUE);
    EXPECT_TRUE(seen.waitUntil([&] { return seen.breaks == 1; }));
    EXPECT_NE(seen.thread, std::this_thread::get_id()) << "the handler routine only wakes";

    events->releaseBreak();
    EXPECT_EQ(events->handle(event), FALSE) << "on to the console's own handling";
    events->catchBreak();
    EXPECT_EQ(events->handle(event), TRUE);
    EXPECT_TRUE(seen.waitUntil([&] { return seen.breaks == 2; }));
  }
}

TEST(ControlEvents, ATerminationReachesTheProgramAndTheHandlerNeverReturns) {
  for (const DWORD event :
       {static_cast<DWORD>(CTRL_CLOSE_EVENT), static_cast<DWORD>(CTRL_LOGOFF_EVENT),
        static_cast<DWORD>(CTRL_SHUTDOWN_EVENT)}) {
    SCOPED_TRACE(event);
    Seen seen;
    const auto events = ControlEvents::open(recordingInto(seen));
    ASSERT_TRUE(events) << events.refusal();
    // As the system's handler thread: it stays in the handler until the
    // process ends.
    auto returned = std::make_shared<std::atomic<bool>>(false);
    std::thread([&events, event, returned] {
      events->handle(event);
      returned->store(true);
    }).detach();
    ASSERT_TRUE(seen.waitUntil([&] { return !seen.terminations.empty(); }));
    EXPECT_EQ(seen.terminations, std::vector<DWORD>{event});
    EXPECT_EQ(seen.breaks, 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(returned->load()) << "the system would end the process at once";
  }
}

// The system runs each handler routine on a thread of its own, so one may
// come as the events are being closed, having found them before they were
// taken away: it signals nothing (the events' wake-up may be closed, its
// handle another object's by then) and hands the event on to the console's
// own handling, a termination too (the process may end now: the program has
// stopped using the events).
TEST(ControlEvents, ARoutineThatComesAsTheyCloseSignalsNothingAndHandsTheEventOn) {
  for (const DWORD event :
       {static_cast<DWORD>(CTRL_BREAK_EVENT), static_cast<DWORD>(CTRL_CLOSE_EVENT)}) {
    SCOPED_TRACE(event);
    Seen seen;
    const HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(wake, nullptr);
    HANDLE watched = nullptr;  // the same event, for the test to look at
    ASSERT_NE(::DuplicateHandle(::GetCurrentProcess(), wake, ::GetCurrentProcess(), &watched, 0,
                                FALSE, DUPLICATE_SAME_ACCESS),
              0);
    ControlEvents events(recordingInto(seen), OwnedHandle(wake));
    events.close();
    auto result = std::make_shared<std::atomic<int>>(-1);
    std::thread([&events, event, result] { result->store(events.handle(event)); }).detach();
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (result->load() == -1 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(result->load(), FALSE) << "on to the console's own handling, at once";
    EXPECT_EQ(::WaitForSingleObject(watched, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the closed events' wake-up was signalled";
    ::CloseHandle(watched);
    EXPECT_EQ(seen.breaks, 0);
    EXPECT_TRUE(seen.terminations.empty());
  }
}

TEST(ControlEvents, NothingReachesTheProgramAfterTheClose) {
  Seen seen;
  const auto events = ControlEvents::open(recordingInto(seen));
  ASSERT_TRUE(events) << events.refusal();
  events->close();
  events->close();
  events->handle(CTRL_BREAK_EVENT);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(seen.breaks, 0);
}

}  // namespace
}  // namespace vornellumbrik::platform
