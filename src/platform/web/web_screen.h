// The text screen of the page: the cell screen, painted onto the page's
// canvases with the window's glyphs and colours, and mirrored as text.
// Nothing is painted until the program waits (a flush); then only the cells
// whose look changed (their glyph or colours). The blink is the page's, so
// that a waiting prompt wakes neither the program nor a canvas: the cells
// are painted on two layers, the screen with its blinking cells blank and,
// over it, the blinking cells alone as they look when shown; the cursor is a
// box over both. The page shows and hides the upper layer and the cursor on
// the VGA's blink clock (pc/blink_clock), started with the screen, as
// animations of their opacity, which the browser's compositor runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/cell_screen.h"
#include "platform/pc/vga/text_mode.h"
#include "platform/pc/vga/text_renderer.h"
#include "platform/web/web_host.h"

namespace vornellumbrik::platform {

class WebScreen final : public CellScreen {
 public:
  using Clock = std::chrono::steady_clock;

  // The screen found in `mode`, blank, the cursor at (1, 1). `beep` sounds
  // the console's beep. The page always shows the standard palette.
  WebScreen(TextMode mode, std::function<void()> beep);

  // The last picture, left on the page when the program has ended: the
  // blinking cells shown, the cursor as it stands, the blink stopped.
  void paintLast();

  // The canvas's size for a mode: 9 by 16 dots a cell, the dots of the
  // 40-column modes doubled across, as the VGA shows them.
  static int canvasWidth(int columns) { return columns * kCellWidth * (columns == 40 ? 2 : 1); }
  static int canvasHeight(int rows) { return rows * kCellHeight; }

 private:
  void paint() override;
  void soundBell() override;
  void cellsChanged(const CellChange& change) override;

  void paintLayers();
  web::CursorBox cursorBox() const;
  void paintSpan(web::ScreenLayer layer, int row, int first, int last);
  void mirror();

  const Clock::time_point epoch_ = Clock::now();  // the blink clock's start
  bool blinking_ = false;                         // the page runs the blink clock
  std::function<void()> beep_;
  bool sized_ = false;                    // the canvases have the grid's size
  std::vector<std::uint32_t> shown_[2];   // each cell's look on each layer
  std::optional<web::CursorBox> cursor_;  // the cursor as the page has it
  std::vector<std::uint32_t> dots_;       // one row, one dot a pixel (0xAARRGGBB)
  std::vector<std::uint8_t> rgba_;        // one span on its way to a canvas
  std::string mirrored_;                  // the rows as the page's text has them
  int scrolled_ = 0;                      // rows scrolled up since they were mirrored
};

}  // namespace vornellumbrik::platform
