// The Windows waits of the tone device's threads: a high-resolution waitable
// timer between periods, with the system's timer at its finest while a
// stream plays, an event for the wakes, and the device's thread at a time-
// critical priority. Where the system gives no timer or no event, the C++
// library's waits stand in, a little coarser, rather than a wait that
// returns at once and leaves the thread spinning.
#pragma once

#include <windows.h>

#include "platform/pc/tone_host.h"
#include "platform/win32/owned_handle.h"

namespace vornellumbrik::platform {

class WaitableTimerHost final : public ToneHost {
 public:
  // The event and the timer made here.
  WaitableTimerHost();
  // `wake`, an auto-reset event, and `timer`, a waitable timer; either may
  // be none.
  WaitableTimerHost(OwnedHandle wake, OwnedHandle timer);
  WaitableTimerHost(const WaitableTimerHost&) = delete;
  WaitableTimerHost& operator=(const WaitableTimerHost&) = delete;

  Ticket arm() override;
  void sleep(Ticket ticket, std::optional<Clock::time_point> until) override;
  void wake() override;
  void pacing(bool on) override;
  std::thread startThread(std::function<void()> body, Duty duty) override;

 private:
  bool own() const { return wake_ && timer_ && !failed_; }

  const OwnedHandle wake_;   // a start, a stop, a release, the close
  const OwnedHandle timer_;  // the waits until each period
  bool failed_ = false;      // a wait on them failed: the stand-in from then on
  SteadyToneHost standIn_;
};

}  // namespace vornellumbrik::platform
