// The text screen of the page: the cell screen, painted onto the page's
// canvas with the window's glyphs and colours, and mirrored as text. Nothing
// is painted until the program waits (a flush); then only the cells whose
// look changed (their glyph or colours, the blink phase, the cursor), so that
// a blinking cursor costs one cell a turn. The page's frames read the VGA's
// blink clock, as the window's do: while a cursor is shown or a cell blinks,
// the wait wakes at each turn of the clock (blinkTurns(), a companion of the
// doorbell's) and paints what the turn changed; otherwise the page is left
// alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/blink_clock.h"
#include "platform/pc/cell_screen.h"
#include "platform/pc/vga/text_renderer.h"
#include "platform/pc/wait_companion.h"

namespace vornellumbrik::platform {

// A text mode of the page: 40 or 80 columns, 25, 43 or 50 rows.
struct PageMode {
  std::uint8_t columns = 80;
  std::uint8_t rows = 25;
};

class WebScreen final : public CellScreen {
 public:
  using Clock = std::chrono::steady_clock;

  // The screen found in `mode`, blank, the cursor at (1, 1). `beep` sounds
  // the console's beep. The page always shows the standard palette.
  WebScreen(PageMode mode, std::function<void()> beep);

  // The blink clock's turns, for the doorbell's wait.
  WaitCompanion& blinkTurns() { return turns_; }

  // The last picture, left on the page when the program has ended: the
  // blinking cells shown, the cursor as it stands, not blinking.
  void paintLast() { paintIn({.textShown = true, .cursorShown = true}); }

  // The canvas's size for a mode: 9 by 16 dots a cell, the dots of the
  // 40-column modes doubled across, as the VGA shows them.
  static int canvasWidth(int columns) { return columns * kCellWidth * (columns == 40 ? 2 : 1); }
  static int canvasHeight(int rows) { return rows * kCellHeight; }

 private:
  class BlinkTurns final : public WaitCompanion {
   public:
    explicit BlinkTurns(WebScreen& screen) : screen_(screen) {}
    void beforeWait() override {}
    std::optional<Clock::time_point> deadline() override;
    void onDeadline() override { screen_.flush(); }

   private:
    WebScreen& screen_;
  };

  void paint() override;
  void soundBell() override;
  void cellsChanged(const CellChange& change) override;

  void paintIn(BlinkPhase phase);
  std::vector<std::uint32_t> cellLooks(BlinkPhase phase) const;
  void paintSpan(int row, int first, int last, BlinkPhase phase);
  void mirror();

  const Clock::time_point epoch_ = Clock::now();  // the blink clock's start
  Clock::duration paintedAt_{};                   // the last flush, after the epoch
  BlinkTurns turns_{*this};
  std::function<void()> beep_;
  bool sized_ = false;                // the canvas has the grid's size
  std::vector<std::uint32_t> shown_;  // each cell's look as the canvas shows it
  std::vector<std::uint32_t> dots_;   // one row, one dot a pixel (0xAARRGGBB)
  std::vector<std::uint8_t> rgba_;    // one span on its way to the canvas
  std::string mirrored_;              // the rows as the page's text has them
  int scrolled_ = 0;                  // rows scrolled up since they were mirrored
};

}  // namespace vornellumbrik::platform
