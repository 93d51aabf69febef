// The VGA's blink clock, for every display of the PC's text screen: the
// screen is drawn 70 times a second; a visible cursor turns on or off every 8
// frames, blinking text every 16 (a whole cycle of 32 frames, about 0.46 s);
// both start shown. A display that draws frames of its own reads the phase
// at a moment (blinkPhaseAt, nextBlinkChange); a display that cannot blink
// its cells has the blinking ones drawn blank and back at the text's
// deadlines (DrawnBlink).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/pc/cell_grid.h"

namespace vornellumbrik::platform {

inline constexpr int kFramesPerSecond = 70;
inline constexpr int kCursorBlinkFrames = 8;
inline constexpr int kTextBlinkFrames = 16;

struct BlinkPhase {
  bool textShown = true;    // blinking cells show their glyphs
  bool cursorShown = true;  // a visible cursor is drawn
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

// The phase `elapsed` after the counters started; requires elapsed >= 0.
BlinkPhase blinkPhaseAt(std::chrono::nanoseconds elapsed);

// The first moment after `elapsed` at which either phase changes (the start
// of the next frame that is a multiple of 8): when a display with nothing
// else to draw must draw again. Requires elapsed >= 0.
std::chrono::nanoseconds nextBlinkChange(std::chrono::nanoseconds elapsed);

// The blink drawn by the program, for a display that does not blink its cells
// itself (or does so at a rate of its own): whether the blinking cells are
// shown now, when that changes next, and which cells to repaint when it does.
class DrawnBlink {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the blinking cells stay shown, and then hidden: the text's 16
  // frames, in whole nanoseconds.
  static constexpr std::chrono::nanoseconds kInterval{std::int64_t{kTextBlinkFrames} *
                                                      1'000'000'000 / kFramesPerSecond};

  // The blink of the cells of `cells`, which must outlive it.
  explicit DrawnBlink(const CellGrid& cells) : cells_(cells) {}

  // After every change of the cells: once no cell blinks any more, the blink
  // starts over, shown first, when a cell blinks again.
  void cellsChanged();
  // Whether `cell` is drawn as a blank now: a blinking cell while the
  // blinking cells are hidden.
  bool hides(const Cell& cell) const { return !shown_ && blinks(cell); }
  // When the blinking cells turn next; nothing while no cell blinks.
  std::optional<Clock::time_point> deadline();
  // At the deadline: the blinking cells turn (shown to hidden, or back), and
  // `repaint(row, column)` is called for each of them within the first `rows`
  // rows and `columns` columns, the part of the cells the display shows.
  // False, and nothing repainted, when no cell blinks.
  bool turn(int rows, int columns, const std::function<void(int row, int column)>& repaint);
  // Before the display is handed back: blinking cells that are hidden now are
  // shown again, and repainted as turn() does, so that no text is left blank.
  // False, and nothing repainted, when they are shown already.
  bool showAll(int rows, int columns, const std::function<void(int row, int column)>& repaint);

 private:
  void repaintBlinking(int rows, int columns,
                       const std::function<void(int row, int column)>& repaint) const;

  const CellGrid& cells_;
  bool shown_ = true;
  Clock::time_point next_{};  // the epoch: not set
};

}  // namespace vornellumbrik::platform
