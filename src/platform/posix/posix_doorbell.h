// The doorbell of the real platform: a wake channel. A ring is one write
// (safe in a signal handler, takes no lock); a wait sleeps in poll, around
// the companions' output and timers (CompanionDoorbell). An idle prompt thus
// uses no CPU.
#pragma once

#include <memory>
#include <optional>

#include "platform/open_result.h"
#include "platform/pc/companion_doorbell.h"
#include "platform/posix/wake_channel.h"

namespace vornellumbrik::platform {

class PosixDoorbell final : public CompanionDoorbell {
 public:
  // Refused, with the line to show, when there is no wake channel to be had.
  static OpenResult<PosixDoorbell> open();
  explicit PosixDoorbell(std::unique_ptr<WakeChannel> channel) : channel_(std::move(channel)) {}
  PosixDoorbell(const PosixDoorbell&) = delete;
  PosixDoorbell& operator=(const PosixDoorbell&) = delete;

  void ring() override { channel_->wake(); }

  enum class Woken { rang, readable };
  // Waits for a ring or until `fd` is readable (or at its end); fd -1 waits
  // for a ring only. A ring wins when both have come.
  Woken waitFor(int fd);

 protected:
  bool sleepUntilRing(Deadline deadline) override { return poll(deadline, -1).has_value(); }

 private:
  // One poll of the channel and `fd` until `deadline`; nothing when the time
  // ran out or a signal came.
  std::optional<Woken> poll(Deadline deadline, int fd);

  const std::unique_ptr<WakeChannel> channel_;
};

}  // namespace vornellumbrik::platform
