// A window of the probe's screen (probe_screen.h) drawn by the text renderer
// through SDL, which shows and prints what reaches it: every key press and
// release with its PC scan code, and the text typed, in code page 866.
//
// Prints "ready" once the first frame is on the screen, then one line for
// each event after the frame that shows it: "key down E0 47", "text 8F".
// --text-off and --cursor-off hold the blink phase off; else both are on.
// Ends on SDL_QUIT (closing the window, SIGTERM).
#define SDL_MAIN_HANDLED  // main is ours: SDL needs no start-up of its own here
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "charset/code_page_866.h"
#include "charset/utf8_characters.h"
#include "platform/pc/hid_keys.h"
#include "platform/pc/vga/text_renderer.h"
#include "sdl/programs/probe_screen.h"

namespace vornellumbrik::test {
namespace {

// The code page 866 bytes of UTF-8 text; '?' for a character it lacks.
std::string codePage866(std::string_view utf8) {
  std::string out;
  for (const char32_t c : utf8Characters(utf8)) {
    out += static_cast<char>(codePage866FromUnicode(c).value_or('?'));
  }
  return out;
}

class Probe {
 public:
  Probe(SDL_Window* window, platform::BlinkPhase phase) : window_(window), phase_(phase) {}

  void draw() {
    const std::vector<std::uint8_t> cells = probeCells(state_);
    const platform::TextPage page{kProbeColumns, kProbeRows, cells};
    std::vector<std::uint32_t> pixels = platform::renderTextPage(page, phase_, probeCursor(state_));
    SDL_Surface* frame =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), page.pixelWidth(), page.pixelHeight(), 32,
                                           page.pixelWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (frame == nullptr || screen == nullptr ||
        SDL_BlitSurface(frame, nullptr, screen, nullptr) != 0 ||
        SDL_UpdateWindowSurface(window_) != 0) {
      std::fprintf(stderr, "window_probe: cannot draw: %s\n", SDL_GetError());
    }
    SDL_FreeSurface(frame);
  }

  void key(const SDL_KeyboardEvent& event) {
    if (event.repeat != 0) return;
    const bool released = event.type == SDL_KEYUP;
    state_.lastKey = keyText(
        platform::pc::keyOfHidUsage(static_cast<platform::pc::HidUsage>(event.keysym.scancode)),
        released);
    if (!released && event.keysym.scancode == SDL_SCANCODE_INSERT) state_.insert = !state_.insert;
    draw();
    std::printf("key %s\n", state_.lastKey.c_str());
  }

  void text(const char* utf8) {
    const std::string bytes = codePage866(utf8);
    state_.typed += bytes;
    draw();
    std::printf("text");
    for (const char b : bytes) std::printf(" %02X", static_cast<unsigned char>(b));
    std::printf("\n");
  }

 private:
  SDL_Window* window_;
  platform::BlinkPhase phase_;
  ProbeState state_;
};

int runProbe(platform::BlinkPhase phase) {
  SDL_Window* window = SDL_CreateWindow(kProbeTitle, 0, 0, kProbeColumns * platform::kCellWidth,
                                        kProbeRows * platform::kCellHeight, SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    std::fprintf(stderr, "window_probe: no window: %s\n", SDL_GetError());
    return 1;
  }
  Probe probe(window, phase);
  probe.draw();
  std::printf("ready\n");
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      probe.draw();
    } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
      probe.key(event.key);
    } else if (event.type == SDL_TEXTINPUT) {
      probe.text(event.text.text);
    }
  }
  SDL_DestroyWindow(window);
  return 0;
}

}  // namespace
}  // namespace vornellumbrik::test

int main(int argc, char** argv) {
  vornellumbrik::platform::BlinkPhase phase;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--text-off") == 0) phase.textShown = false;
    if (std::strcmp(argv[i], "--cursor-off") == 0) phase.cursorShown = false;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window_probe: %s\n", SDL_GetError());
    return 1;
  }
  const int status = vornellumbrik::test::runProbe(phase);
  SDL_Quit();
  return status;
}
