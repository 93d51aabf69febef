// The waitable timer's and the event's waits, and their stand-in.
#include "platform/win32/waitable_timer_host.h"

#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace vornellumbrik::platform {
namespace {

// A high-resolution waitable timer where the system has one (Windows 10
// 1803 and later), else a plain one.
OwnedHandle makeTimer() {
  constexpr DWORD kHighResolution = 0x2;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
  OwnedHandle fine(::CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS));
  return fine ? std::move(fine) : OwnedHandle(::CreateWaitableTimerW(nullptr, FALSE, nullptr));
}

}  // namespace

WaitableTimerHost::WaitableTimerHost()
    : WaitableTimerHost(OwnedHandle(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), makeTimer()) {}

WaitableTimerHost::WaitableTimerHost(OwnedHandle wake, OwnedHandle timer)
    : wake_(std::move(wake)), timer_(std::move(timer)) {}

// The wake is an auto-reset event: one set while nobody waits ends the next
// wait, whenever the ticket was taken. The stand-in's counter is kept all
// the same, for a change to the stand-in.
ToneHost::Ticket WaitableTimerHost::arm() {
  return standIn_.arm();
}

void WaitableTimerHost::sleep(Ticket ticket, std::optional<Clock::time_point> until) {
  if (!own()) {
    standIn_.sleep(ticket, until);
    return;
  }
  if (!until) {
    if (::WaitForSingleObject(wake_.get(), INFINITE) == WAIT_FAILED) failed_ = true;
    return;
  }
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*until - now());
  if (left.count() <= 0) return;
  LARGE_INTEGER relative{};
  relative.QuadPart = -std::max<LONGLONG>(1, left.count() / 100);  // 100 ns units, relative
  if (::SetWaitableTimer(timer_.get(), &relative, 0, nullptr, nullptr, FALSE) == 0) {
    std::this_thread::sleep_for(left);
    return;
  }
  const HANDLE handles[2] = {timer_.get(), wake_.get()};
  if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_FAILED) {
    failed_ = true;
    std::this_thread::sleep_for(left);
  }
}

void WaitableTimerHost::wake() {
  if (wake_) ::SetEvent(wake_.get());
  standIn_.wake();
}

// The system's timer at its finest while a stream plays, so that each
// period's wake comes near its time.
void WaitableTimerHost::pacing(bool on) {
  if (on) {
    ::timeBeginPeriod(1);
  } else {
    ::timeEndPeriod(1);
  }
}

// The device's thread sleeps between periods and waits for no other thread:
// at a time-critical priority its wakes come on time on a machine whose
// processors are all busy, for the few microseconds each takes.
std::thread WaitableTimerHost::startThread(std::function<void()> body, Duty duty) {
  return std::thread([duty, body = std::move(body)] {
    if (duty == Duty::timing)
      ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    body();
  });
}

}  // namespace vornellumbrik::platform
