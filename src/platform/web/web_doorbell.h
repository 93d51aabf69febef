// The doorbell of the web machine: the dialogue's thread is the host's only
// thread, so a wait is the host's sleep (the program set aside until the
// host's next event has been handled), and a ring from a call of the host's
// (a key, the tone clock) ends it once that call has returned.
#pragma once

#include <chrono>

#include "platform/pc/companion_doorbell.h"

namespace vornellumbrik::platform {

class WebDoorbell final : public CompanionDoorbell {
 public:
  void ring() override;
  // A ring the dialogue has not taken yet: it is to run before the host's
  // next call (the tone clock gives way to it between periods).
  bool ringPending() const { return rung_; }
  // The dialogue's thread: `length` passes while its companions are served
  // as in a wait; a ring meanwhile is kept for the next wait.
  void pause(std::chrono::milliseconds length);

 protected:
  bool sleepUntilRing(Deadline deadline) override;

 private:
  bool rung_ = false;
};

}  // namespace vornellumbrik::platform
