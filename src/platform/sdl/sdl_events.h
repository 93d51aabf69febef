// The window's own events, beside SDL's: the other threads reach the window's
// thread only through them (SDL_PushEvent is safe from any thread and wakes a
// thread that waits for events).
#pragma once

#include <SDL_events.h>

#include <cstdint>

#include "platform/open_result.h"

namespace vornellumbrik::platform {

enum class SdlEvent : std::int32_t {
  frame,        // the screen published a new frame
  programEnded  // the program's thread has returned
};

class SdlEvents {
 public:
  // Registers the events with SDL (after SDL_Init); refused, with the line
  // to show, when SDL has no room for them.
  static OpenResult<SdlEvents> open();

  // Any thread. False when SDL's queue is full (or SDL gone).
  bool post(SdlEvent event) const;
  // The window's event of `event`, if it is one.
  bool is(const SDL_Event& event, SdlEvent which) const {
    return event.type == type_ && event.user.code == static_cast<std::int32_t>(which);
  }

 private:
  explicit SdlEvents(std::uint32_t type) : type_(type) {}

  const std::uint32_t type_;
};

}  // namespace vornellumbrik::platform
