// The window's own events, beside SDL's: the other threads reach the window's
// thread only through them. Each goes into SDL's queue (SDL_PushEvent is safe
// from any thread) and rings a wake channel of the window's own, which the
// window's thread sleeps on where it waits beside SDL (on X11) rather than in
// SDL's own wait.
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <memory>

#include "platform/open_result.h"
#include "platform/posix/wake_channel.h"

namespace vornellumbrik::platform {

// One of them, by its code in an SDL user event.
enum class SdlUserEvent : std::int32_t {
  frame,        // the screen published a new frame
  programEnded  // the program's thread has returned
};

class SdlEvents {
 public:
  // Registers the events with SDL (after SDL_Init); refused, with the line
  // to show, when SDL has no room for them or there is no wake channel.
  static OpenResult<SdlEvents> open();

  // Any thread. False when SDL's queue is full (or SDL gone).
  bool post(SdlUserEvent event) const;
  // The window's event of `event`, if it is one.
  bool is(const SDL_Event& event, SdlUserEvent which) const {
    return event.type == type_ && event.user.code == static_cast<std::int32_t>(which);
  }

  // Readable once an event has been posted since the last drain().
  int wakeFd() const { return wake_->fd(); }
  void drain() const { wake_->drain(); }

 private:
  SdlEvents(std::uint32_t type, std::unique_ptr<WakeChannel> wake)
      : type_(type), wake_(std::move(wake)) {}

  const std::uint32_t type_;
  const std::unique_ptr<WakeChannel> wake_;
};

}  // namespace vornellumbrik::platform
