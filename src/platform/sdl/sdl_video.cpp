// SDL's video started on the display that is named, and shut down again.
#include "platform/sdl/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/x11_late_wakeups.h"

namespace vornellumbrik::platform {
namespace {

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

OpenResult<SdlVideo> SdlVideo::open() {
  struct Display {
    const char* driver;  // nullptr: SDL's choice, which the user made
    std::string name;
  };
  std::vector<Display> displays;
  if (named("SDL_VIDEODRIVER")) {
    displays.push_back({nullptr, std::string("SDL_VIDEODRIVER=") + std::getenv("SDL_VIDEODRIVER")});
  } else {
    if (named("DISPLAY"))
      displays.push_back({"x11", std::string("X display ") + std::getenv("DISPLAY")});
    if (named("WAYLAND_DISPLAY")) {
      displays.push_back(
          {"wayland", std::string("Wayland display ") + std::getenv("WAYLAND_DISPLAY")});
    }
  }
  if (displays.empty()) {
    return OpenResult<SdlVideo>::refused(
        "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)");
  }
  std::string why;
  for (const Display& display : displays) {
    if (display.driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, display.driver);
    const char* driver =
        display.driver != nullptr ? display.driver : std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::string_view(driver).find("x11") != std::string_view::npos) {
      passOverLateX11Wakeups();
    }
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
      return OpenResult<SdlVideo>(std::unique_ptr<SdlVideo>(new SdlVideo()));
    }
    why += (why.empty() ? "" : "; ") + display.name + ": " + SDL_GetError();
    SDL_Quit();
  }
  return OpenResult<SdlVideo>::refused("cannot open the window (" + why + ")");
}

SdlVideo::~SdlVideo() {
  if (leaveAudio_) {
    shutDownAllButAudio();
  } else {
    SDL_Quit();
  }
}

void SdlVideo::shutDownAllButAudio() {
  SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~static_cast<Uint32>(SDL_INIT_AUDIO));
}

}  // namespace vornellumbrik::platform
