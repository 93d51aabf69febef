// The window itself, on the thread that owns it: an SDL window whose surface
// shows the text page. The page is drawn by the text renderer one dot to a
// pixel, then magnified into the window by whole numbers and centred on
// black. Only the cells whose look changed (their glyph or colours, the blink
// phase, the cursor) are copied and handed to the window system, so that a
// blinking cursor costs one cell a turn.
#pragma once

#include <SDL_rect.h>
#include <SDL_surface.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/open_result.h"
#include "platform/pc/blink_clock.h"
#include "platform/sdl/sdl_screen.h"
#include "platform/sdl/text_frame.h"
#include "platform/sdl/window_layout.h"

namespace vornellumbrik::platform {

class WindowView {
 public:
  // A window titled `title` for a page in `mode`, black until the first
  // frame, at the largest whole magnification that fits on the desktop.
  // Refused, with the line to show, when there is no window.
  static OpenResult<WindowView> open(const std::string& title, TextMode mode);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  std::uint32_t id() const { return SDL_GetWindowID(window_); }
  SDL_Window* window() const { return window_; }

  // A new frame from the screen, shown in `phase`. A frame in another mode
  // sizes the window to it, at the magnification it has.
  void show(TextFrame&& frame, BlinkPhase phase);
  // The blink phase is now `phase`.
  void blink(BlinkPhase phase);
  // The window has a new size, or the window system lost what it showed.
  void redrawAll();
  // Full screen (the desktop's size) on and off.
  void toggleFullScreen();
  // Whether the page looks different in another blink phase: a visible
  // cursor, a blinking cell.
  bool blinks() const { return blinks_; }

 private:
  explicit WindowView(SDL_Window* window, TextMode mode);
  void draw(bool everything);
  std::optional<SDL_Rect> drawSpan(SDL_Surface* surface, int row, int first, int last);
  std::vector<std::uint32_t> cellLooks() const;

  SDL_Window* window_;
  TextFrame frame_;
  BlinkPhase phase_;
  bool blinks_ = false;
  WindowLayout layout_{};
  std::vector<std::uint32_t> dots_;    // the page, one dot a pixel
  std::vector<std::uint32_t> shown_;   // each cell's look as the window shows it
  std::vector<std::uint32_t> scaled_;  // one magnified span, on its way to the window
};

}  // namespace vornellumbrik::platform
