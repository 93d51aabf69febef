// The Windows waits of the tone device's threads: a high-resolution waitable
// timer between periods, with the system's timer at its finest while a
// stream plays, an event for the wakes, and the device's thread at a time-
// critical priority. Where the system gives no timer or no event, the C++
// library's waits stand in, a little coarser, rather than a wait that
// returns at once and leaves the thread spinning.
#pragma once

#include <windows.h>

#include "platform/pc/tone_host.h"

namespace vornellumbrik::platform {

class WaitableTimerHost final : public ToneHost {
 public:
  // The event and the timer made here.
  WaitableTimerHost();
  // `wake`, an auto-reset event, and `timer`, a waitable timer, both owned
  // from here on; either may be null.
  WaitableTimerHost(HANDLE wake, HANDLE timer);
  ~WaitableTimerHost() override;
  WaitableTimerHost(const WaitableTimerHost&) = delete;
  WaitableTimerHost& operator=(const WaitableTimerHost&) = delete;

  Ticket arm() override;
  void sleep(Ticket ticket, std::optional<Clock::time_point> until) override;
  void wake() override;
  void pacing(bool on) override;
  std::thread startThread(std::function<void()> body, Duty duty) override;

 private:
  bool own() const { return wake_ != nullptr && timer_ != nullptr && !failed_; }

  const HANDLE wake_;   // a start, a stop, a release, the close
  const HANDLE timer_;  // the waits until each period
  bool failed_ = false;  // a wait on them failed: the stand-in from then on
  SteadyToneHost standIn_;
};

}  // namespace vornellumbrik::platform
