// The text screen of the window, on the dialogue's thread: the VGA's text
// cell memory (a cell grid) and its cursor, in one of the text modes. Every
// change stays here until a flush publishes a copy (a frame) to the window's
// thread and wakes it; a flush with nothing changed does nothing. The window
// blinks the cells and the cursor by itself.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pc/cell_grid.h"
#include "platform/pc/wait_companion.h"
#include "platform/sdl/text_frame.h"
#include "platform/text_screen.h"

namespace vornellumbrik::platform {

// A text mode of the window: 40 or 80 columns, 25, 43 or 50 rows.
struct TextMode {
  std::uint8_t columns = 80;
  std::uint8_t rows = 25;
  friend bool operator==(const TextMode&, const TextMode&) = default;
};

class SdlScreen final : public TextScreen, public WaitCompanion {
 public:
  // The screen found in `mode`, blank, the cursor at (1, 1) in its normal
  // shape. `published` is called after each frame handed to `mailbox`,
  // `beep` for the console's beep; both on the dialogue's thread.
  SdlScreen(TextMode mode, FrameMailbox& mailbox, std::function<void()> published,
            std::function<void()> beep);

  ScreenInfo screenInfo() override;
  void setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) override;
  void writeCells(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> glyphs,
                  std::uint8_t attribute) override;
  void moveCursor(std::uint8_t row, std::uint8_t column) override;
  void setCursorShape(CursorSetting setting) override;
  void scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  void fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  // The window always shows the standard palette.
  void loadStandardPalette() override {}
  void beep() override;
  void flush() override;

  void beforeWait() override { flush(); }

 private:
  CellGrid cells_;
  FrameMailbox& mailbox_;
  std::function<void()> published_;
  std::function<void()> beep_;
  TextCursor cursor_;
  bool changed_ = true;  // the first flush shows the screen
};

}  // namespace vornellumbrik::platform
