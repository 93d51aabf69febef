// SDL's video started on the display that is named, and shut down again.
#include "platform/sdl/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/display_probe.h"
#include "platform/sdl/x11_connection.h"

namespace vornellumbrik::platform {
namespace {

// A variable set to an empty string counts as not set, so DISPLAY="" adds no display to try.
bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

// Collects the candidate displays, then tries them in turn; the first on which SDL starts wins,
// and each failure adds its reason to the refusal. With both DISPLAY and WAYLAND_DISPLAY set, x11
// goes first and wayland is reached only when x11 fails.
OpenResult<SdlVideo> SdlVideo::open() {
  struct Display {
    const char* driver;  // nullptr: SDL's choice, which the user made
    std::string name;    // the display's name (the variable's value)
  };
  std::vector<Display> displays;
  if (named("SDL_VIDEODRIVER")) {
    // The null driver leaves `driver` empty below, so neither probe runs and no hint is set.
    displays.push_back({nullptr, std::getenv("SDL_VIDEODRIVER")});
  } else {
    if (named("DISPLAY")) displays.push_back({"x11", std::getenv("DISPLAY")});
    if (named("WAYLAND_DISPLAY")) displays.push_back({"wayland", std::getenv("WAYLAND_DISPLAY")});
  }
  if (displays.empty()) {
    return OpenResult<SdlVideo>::refused(
        "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)");
  }
  std::string why;
  const auto add = [&why](const std::string& fault) { why += (why.empty() ? "" : "; ") + fault; };
  for (const Display& display : displays) {
    const std::string_view driver = display.driver != nullptr ? display.driver : "";
    // A display whose server is not there is said so without asking SDL,
    // whose word for it would be "not available".
    if (driver == "x11") {
      if (const std::optional<std::string> fault = x11DisplayFault(display.name)) {
        add(*fault);
        continue;
      }
    } else if (driver == "wayland") {
      if (const std::optional<std::string> fault = waylandDisplayFault(display.name)) {
        add(*fault);
        continue;
      }
    }
    if (display.driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, display.driver);
    const char* chosen =
        display.driver != nullptr ? display.driver : std::getenv("SDL_VIDEODRIVER");
    // A search, not a comparison, since SDL takes a comma-separated list here: "wayland,x11" may
    // end on X11 too. The watch comes before SDL_Init, which connects to the display.
    if (chosen != nullptr && std::string_view(chosen).find("x11") != std::string_view::npos) {
      watchX11Connection();
    }
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
      // The constructor is private, so std::make_unique could not call it.
      return OpenResult<SdlVideo>(std::unique_ptr<SdlVideo>(new SdlVideo()));
    }
    // Copied at once: SDL_GetError points into SDL's own buffer, which later SDL calls may
    // overwrite.
    const std::string error = SDL_GetError();
    if (driver == "x11") {
      add(x11DisplayRefusal(display.name, error));
    } else if (driver == "wayland") {
      add("the Wayland compositor of " + display.name + " did not let the window open: " + error);
    } else {
      add("SDL_VIDEODRIVER=" + display.name + ": " + error);
    }
    // Undoes the failed start, so that the next candidate's SDL_Init begins afresh.
    SDL_Quit();
  }
  return OpenResult<SdlVideo>::refused("cannot open the window: " + why);
}

// Abandoning outranks leaving the audio: with both set, nothing is shut down.
SdlVideo::~SdlVideo() {
  if (abandoned_) return;
  if (leaveAudio_) {
    shutDownAllButAudio();
  } else {
    SDL_Quit();
  }
}

void SdlVideo::shutDownAllButAudio() {
  // Only subsystems now running are named: with video, events and audio up, the mask keeps video
  // and events.
  SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~static_cast<Uint32>(SDL_INIT_AUDIO));
}

}  // namespace vornellumbrik::platform
