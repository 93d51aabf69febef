// The doorbell of the real platform: an eventfd. A ring is one write (safe in
// a signal handler, takes no lock); a wait first lets its companions write out
// what they gathered (the screen, standard output), then sleeps in poll until
// a ring — or until a companion's timer is due, which it serves and sleeps on.
// An idle prompt thus uses no CPU.
#pragma once

#include <vector>

#include "platform/doorbell.h"
#include "platform/posix/wait_companion.h"

namespace vornellumbrik::platform {

class PosixDoorbell final : public Doorbell {
 public:
  PosixDoorbell();
  ~PosixDoorbell() override;
  PosixDoorbell(const PosixDoorbell&) = delete;
  PosixDoorbell& operator=(const PosixDoorbell&) = delete;

  void ring() override;
  void wait() override { waitFor(-1); }

  enum class Woken { rang, readable };
  // Waits for a ring or until `fd` is readable (or at its end); fd -1 waits
  // for a ring only. A ring wins when both have come.
  Woken waitFor(int fd);

  // Served by every wait from now on, in the order added. Not owned.
  void addCompanion(WaitCompanion& companion) { companions_.push_back(&companion); }

 private:
  int eventFd_ = -1;
  std::vector<WaitCompanion*> companions_;
};

}  // namespace vornellumbrik::platform
