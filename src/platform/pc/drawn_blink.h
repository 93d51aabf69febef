// Blinking drawn by the program, at the PC's rate, for a display that does not
// blink its cells itself (or does so at a rate of its own): which cells blink,
// whether they are shown now, when that changes next, and which cells to
// repaint when it does.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/pc/cell_grid.h"

namespace vornellumbrik::platform {

class DrawnBlink {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the blinking cells stay shown, and then hidden: 16 frames of the
  // VGA's 70 a second, so that a whole cycle takes 32 frames, about 0.46 s.
  static constexpr std::chrono::nanoseconds kInterval{16'000'000'000LL / 70};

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
