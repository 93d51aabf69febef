// The window's events pushed into SDL's queue.
#include "platform/sdl/sdl_events.h"

namespace vornellumbrik::platform {

bool SdlEvents::post(SdlEvent event) const {
  if (!registered()) return false;
  SDL_Event e{};
  e.type = type_;
  e.user.code = static_cast<std::int32_t>(event);
  return SDL_PushEvent(&e) == 1;
}

}  // namespace vornellumbrik::platform
