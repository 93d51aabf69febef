// The text screen of the window, on the dialogue's thread: the cell screen in
// one of the text modes. A flush that finds cells changed, or the cursor
// otherwise than the window last got it, publishes a copy (a frame) to the
// window's thread and wakes it; a flush with nothing changed does nothing.
// The window blinks the cells and the cursor by itself, by the blink clock.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pc/cell_screen.h"
#include "platform/pc/vga/text_mode.h"
#include "platform/sdl/text_frame.h"

namespace vornellumbrik::platform {

class SdlScreen final : public CellScreen {
 public:
  // The screen found in `mode`, blank, the cursor at (1, 1) in its normal
  // shape. `published` is called after each frame handed to `mailbox`,
  // `beep` for the console's beep; both on the dialogue's thread. The
  // window always shows the standard palette.
  SdlScreen(TextMode mode, FrameMailbox& mailbox, std::function<void()> published,
            std::function<void()> beep);

 private:
  void paint() override;
  void soundBell() override;
  // The cursor as the window draws it.
  TextCursor windowCursor() const;

  FrameMailbox& mailbox_;
  std::function<void()> published_;
  std::function<void()> beep_;
  TextCursor publishedCursor_;
};

}  // namespace vornellumbrik::platform
