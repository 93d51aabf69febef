// The event doorbell: a ring before the wait is kept, a ring wins over a
// signalled handle, and the wait's companions write before it sleeps and
// are woken at their deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win32/win32_doorbell.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;

struct Event {
  Event() : handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { ::CloseHandle(handle); }
  HANDLE handle;
};

// A companion with a deadline a short while ahead, counting its calls.
struct Ticking : WaitCompanion {
  void beforeWait() override { ++flushes; }
  std::optional<std::chrono::steady_clock::time_point> deadline() override {
    if (!due) due = std::chrono::steady_clock::now() + 30ms;
    return due;
  }
  void onDeadline() override {
    ++ticks;
    due.reset();
  }
  int flushes = 0;
  int ticks = 0;
  std::optional<std::chrono::steady_clock::time_point> due;
};

TEST(Win32Doorbell, ARingBeforeTheWaitIsKeptAndWinsOverAHandle) {
  const auto opened = Win32Doorbell::open();
  ASSERT_TRUE(opened) << opened.refusal();
  Win32Doorbell& doorbell = *opened;
  Event ready;
  ::SetEvent(ready.handle);
  doorbell.ring();
  EXPECT_EQ(doorbell.waitFor(ready.handle), Win32Doorbell::Woken::rang);
  EXPECT_EQ(doorbell.waitFor(ready.handle), Win32Doorbell::Woken::signalled);
}

TEST(Win32Doorbell, TheWaitServesItsCompanionsUntilARing) {
  const auto opened = Win32Doorbell::open();
  ASSERT_TRUE(opened) << opened.refusal();
  Win32Doorbell& doorbell = *opened;
  Ticking companion;
  doorbell.addCompanion(companion);
  std::thread ringer([&doorbell] {
    std::this_thread::sleep_for(150ms);
    doorbell.ring();
  });
  doorbell.wait();
  ringer.join();
  EXPECT_EQ(companion.flushes, 1);
  EXPECT_GE(companion.ticks, 2) << "woken at each deadline, then asleep again";
}

}  // namespace
}  // namespace vornellumbrik::platform
