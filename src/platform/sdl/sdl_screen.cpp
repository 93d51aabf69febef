// The window's text screen: the frames handed to the window, and the bell.
#include "platform/sdl/sdl_screen.h"

#include <utility>

namespace vornellumbrik::platform {
SdlScreen::SdlScreen(TextMode mode, FrameMailbox& mailbox, std::function<void()> published,
                     std::function<void()> beep)
    : CellScreen(mode.screenInfo()),
      mailbox_(mailbox),
      published_(std::move(published)),
      beep_(std::move(beep)) {}

TextCursor SdlScreen::windowCursor() const {
  // At the start the cursor was the underline, as the PC leaves it.
  return {
      .visible = !cursorHidden(),
      .shape = cursorShape() == CursorSetting::insert ? CursorShape::insert : CursorShape::normal,
      .row = cursorRow(),
      .column = cursorColumn()};
}

void SdlScreen::paint() {
  const TextCursor cursor = windowCursor();
  // The first flush shows the screen: every cell counts as changed until then.
  if (takeDamage().empty() && cursor == publishedCursor_) return;
  publishedCursor_ = cursor;
  mailbox_.publish(cells(), cursor);
  if (published_) published_();
}

void SdlScreen::soundBell() {
  // What the screen shows so far is on the window while the bell sounds.
  flush();
  if (beep_) beep_();
}

}  // namespace vornellumbrik::platform
