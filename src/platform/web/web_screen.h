// The text screen of the page: the VGA's text cell memory (a cell grid) and
// its cursor, painted onto the page's canvas with the window's glyphs and
// colours, and mirrored as text. Nothing is painted until the program waits
// (a flush); then only the cells whose look changed (their glyph or colours,
// the blink phase, the cursor), so that a blinking cursor costs one cell a
// turn. While a cursor is shown or a cell blinks, the wait wakes at each
// turn of the VGA's blink counters; otherwise the page is left alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/cell_grid.h"
#include "platform/pc/wait_companion.h"
#include "platform/sdl/blink_phase.h"
#include "platform/sdl/text_renderer.h"
#include "platform/text_screen.h"

namespace vornellumbrik::platform {

// A text mode of the page: 40 or 80 columns, 25, 43 or 50 rows.
struct PageMode {
  std::uint8_t columns = 80;
  std::uint8_t rows = 25;
};

class WebScreen final : public TextScreen, public WaitCompanion {
 public:
  using Clock = std::chrono::steady_clock;

  // The screen found in `mode`, blank, the cursor at (1, 1). `beep` sounds
  // the console's beep.
  WebScreen(PageMode mode, std::function<void()> beep);

  ScreenInfo screenInfo() override;
  void setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) override;
  void writeCells(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> glyphs,
                  std::uint8_t attribute) override;
  void moveCursor(std::uint8_t row, std::uint8_t column) override;
  void setCursorShape(CursorSetting setting) override;
  void scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  void fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  // The canvas always shows the standard palette.
  void loadStandardPalette() override {}
  void beep() override;
  void flush() override;

  void beforeWait() override { flush(); }
  std::optional<Clock::time_point> deadline() override;
  void onDeadline() override { flush(); }

  // The last picture, left on the page when the program has ended: the
  // blinking cells shown, the cursor as it stands, not blinking.
  void paintLast() { paint({.textShown = true, .cursorShown = true}); }

  // The canvas's size for a mode: 9 by 16 dots a cell, the dots of the
  // 40-column modes doubled across, as the VGA shows them.
  static int canvasWidth(int columns) { return columns * kCellWidth * (columns == 40 ? 2 : 1); }
  static int canvasHeight(int rows) { return rows * kCellHeight; }

 private:
  void paint(BlinkPhase phase);
  std::vector<std::uint32_t> cellLooks(BlinkPhase phase) const;
  void paintSpan(int row, int first, int last, BlinkPhase phase);
  void mirror();

  const Clock::time_point epoch_ = Clock::now();  // the blink counters' start
  Clock::duration paintedAt_{};                   // the last flush, after the epoch
  CellGrid cells_;
  std::function<void()> beep_;
  TextCursor cursor_;
  bool sized_ = false;                // the canvas has the grid's size
  std::vector<std::uint32_t> shown_;  // each cell's look as the canvas shows it
  std::vector<std::uint32_t> dots_;   // one row, one dot a pixel (0xAARRGGBB)
  std::vector<std::uint8_t> rgba_;    // one span on its way to the canvas
  std::string mirrored_;              // the rows as the page's text has them
  int scrolled_ = 0;                  // rows scrolled up since they were mirrored
};

}  // namespace vornellumbrik::platform
