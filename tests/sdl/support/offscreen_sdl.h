// SDL started for a unit test on its offscreen video driver (no display, no
// window system) and, where asked, an audio driver of the test's choosing;
// stopped again when the object goes.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vornellumbrik::test {

class OffscreenSdl {
 public:
  explicit OffscreenSdl(Uint32 subsystems = SDL_INIT_VIDEO) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(subsystems) != 0)
      throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
  }
  ~OffscreenSdl() { SDL_Quit(); }
  OffscreenSdl(const OffscreenSdl&) = delete;
  OffscreenSdl& operator=(const OffscreenSdl&) = delete;
};

}  // namespace vornellumbrik::test
