// The window's text screen: the cell grid's operations, the cursor, and the
// frames handed to the window.
#include "platform/sdl/sdl_screen.h"

#include <utility>

namespace vornellumbrik::platform {

SdlScreen::SdlScreen(TextMode mode, FrameMailbox& mailbox, std::function<void()> published,
                     std::function<void()> beep)
    : cells_(mode.columns, mode.rows),
      mailbox_(mailbox),
      published_(std::move(published)),
      beep_(std::move(beep)) {
  cursor_.visible = true;
}

ScreenInfo SdlScreen::screenInfo() {
  ScreenInfo info;
  info.textMode = true;
  info.monochrome = false;
  info.switchable = true;
  info.columns = static_cast<std::uint8_t>(cells_.columns());
  info.rows = static_cast<std::uint8_t>(cells_.rows());
  info.cursorRow = 1;
  info.cursorColumn = 1;
  return info;
}

void SdlScreen::setTextMode(std::uint8_t columns, std::uint8_t rows, bool) {
  cells_.reset(columns, rows);
  cursor_.row = 1;
  cursor_.column = 1;
  changed_ = true;
}

void SdlScreen::writeCells(std::uint8_t row, std::uint8_t column,
                           std::span<const std::uint8_t> glyphs, std::uint8_t attribute) {
  if (cells_.writeRun(row, column, glyphs, attribute) > 0) changed_ = true;
}

void SdlScreen::moveCursor(std::uint8_t row, std::uint8_t column) {
  if (cursor_.row == row && cursor_.column == column) return;
  cursor_.row = row;
  cursor_.column = column;
  changed_ = true;
}

void SdlScreen::setCursorShape(CursorSetting setting) {
  TextCursor next = cursor_;
  next.visible = setting != CursorSetting::hidden;
  // At the start the cursor was the underline, as the PC leaves it.
  if (setting == CursorSetting::insert) next.shape = CursorShape::insert;
  if (setting == CursorSetting::normal || setting == CursorSetting::atStart) {
    next.shape = CursorShape::normal;
  }
  if (next.visible == cursor_.visible && next.shape == cursor_.shape) return;
  cursor_ = next;
  changed_ = true;
}

void SdlScreen::scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  cells_.scrollUp(top, bottom, attribute);
  changed_ = true;
}

void SdlScreen::fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  cells_.fill(top, bottom, attribute);
  changed_ = true;
}

void SdlScreen::beep() {
  // What the screen shows so far is on the window while the bell sounds.
  flush();
  if (beep_) beep_();
}

void SdlScreen::flush() {
  if (!changed_) return;
  changed_ = false;
  mailbox_.publish(cells_, cursor_);
  if (published_) published_();
}

}  // namespace vornellumbrik::platform
