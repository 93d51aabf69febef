// The window's events pushed into SDL's queue, and the wake-up beside them.
#include "platform/sdl/sdl_events.h"

#include <memory>

namespace vornellumbrik::platform {

// Opening gets the wake channel first and an SDL event type second, and a failure of either comes
// back as a refusal; posting then queues an event of that type and rings the channel.
OpenResult<SdlEvents> SdlEvents::open() {
  OpenResult<WakeChannel> wake = WakeChannel::open();
  if (!wake) return OpenResult<SdlEvents>::refused("cannot open the window: " + wake.refusal());
  const std::uint32_t type = SDL_RegisterEvents(1);
  if (type == static_cast<std::uint32_t>(-1)) {
    return OpenResult<SdlEvents>::refused("cannot open the window: SDL has no room for its events");
  }
  return OpenResult<SdlEvents>(
      std::unique_ptr<SdlEvents>(new SdlEvents(type, std::move(wake).take())));
}

bool SdlEvents::post(SdlUserEvent event) const {
  SDL_Event e{};
  e.type = type_;
  e.user.code = static_cast<std::int32_t>(event);
  if (SDL_PushEvent(&e) != 1) return false;
  // Rung only after the push succeeded, so the thread it wakes finds the event already queued.
  wake_->wake();
  return true;
}

}  // namespace vornellumbrik::platform
