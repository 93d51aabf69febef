// The PC's text screen, kept once for every display: the text cell memory
// (a cell grid), the cursor (its place and its setting) and the damage (the
// cells changed since the painter last took them), with one set of range
// contracts for every TextScreen operation. A display derives from it and
// paints: it is told of each change as it is made, flush() has it paint what
// changed and the cursor, and the beep, the palette and the drawn blink's
// turns reach it too. The cell screen with nothing behind it is the screen of
// a run with both standard streams redirected: 80 by 25 cells kept in memory
// and shown nowhere, so that a batch run never touches the user's terminal.
//
// The range contracts, the same for every display:
// - writeCells: the run's first cell lies on the screen (asserted); a run
//   that passes the right edge is cut there, and nothing wraps.
// - moveCursor: a place off the screen is taken to the nearest cell on it.
// - scrollRowsUp, fillRows: the band lies on the screen, top row first
//   (asserted).
// - setTextMode: at least one column and one row (asserted).
// What an assertion guards is clipped to the screen when assertions are off,
// so that no painter is ever told of a cell off the screen.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/pc/blink_clock.h"
#include "platform/pc/cell_grid.h"
#include "platform/pc/wait_companion.h"
#include "platform/text_screen.h"

namespace vornellumbrik::platform {

// Rows top..bottom and columns left..right, counted from 1; empty when
// either range is.
struct CellRect {
  int top = 1, bottom = 0;
  int left = 1, right = 0;

  bool empty() const { return top > bottom || left > right; }
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// What one operation did to the cells, as the painter is told when it is
// done (the cells already hold the result).
struct CellChange {
  enum class Kind : std::uint8_t {
    written,   // a run of glyphs in `attribute`: one row, its columns
    scrolled,  // whole rows moved up by one; the bottom one blank in `attribute`
    filled,    // whole rows blank in `attribute`
    modeSet,   // a new text mode: every cell blank in `attribute` (07h)
  };
  Kind kind;
  CellRect cells;
  std::uint8_t attribute;
  friend bool operator==(const CellChange&, const CellChange&) = default;
};

// The cells changed since a painter last took them: on each row, the columns
// from its first changed cell to its last.
class CellDamage {
 public:
  // Nothing changed, on a screen of `rows` rows.
  explicit CellDamage(int rows = 0);

  // Requires `cells` within the rows.
  void add(const CellRect& cells);
  bool empty() const;
  // The changed columns of `row`, 1 <= row <= rows; empty when none changed.
  CellRect row(int row) const;
  // The smallest rectangle that holds every changed cell; empty when none.
  CellRect bounds() const;

 private:
  std::vector<CellRect> rows_;
};

class CellScreen : public TextScreen, public WaitCompanion {
 public:
  // Whether the display blinks the blinking cells itself (or shows frames
  // that read the blink clock), or the program draws their blink.
  enum class Blink : std::uint8_t { byDisplay, drawn };

  // The display as `found` says: its mode, and its cursor (taken onto the
  // screen) in the display's own shape. Every cell counts as changed:
  // nothing is painted yet.
  explicit CellScreen(ScreenInfo found = {}, Blink blink = Blink::byDisplay);
  CellScreen(const CellScreen&) = delete;
  CellScreen& operator=(const CellScreen&) = delete;

  // TextScreen, on the dialogue's thread. screenInfo reports the mode and
  // where the cursor is now.
  ScreenInfo screenInfo() final;
  void setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) final;
  void writeCells(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> glyphs,
                  std::uint8_t attribute) final;
  void moveCursor(std::uint8_t row, std::uint8_t column) final;
  void setCursorShape(CursorSetting setting) final;
  void scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) final;
  void fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) final;
  void loadStandardPalette() final { loadPalette(); }
  void beep() final { soundBell(); }
  void flush() final { paint(); }

  // WaitCompanion: flush before every wait; the drawn blink's turns while a
  // cell blinks.
  void beforeWait() final { flush(); }
  std::optional<std::chrono::steady_clock::time_point> deadline() final;
  void onDeadline() final;

  const CellGrid& cells() const { return grid_; }
  int columns() const { return grid_.columns(); }
  int rows() const { return grid_.rows(); }
  // Where the cursor is: on the dialogue's thread, or on any for a display
  // handed back while the dialogue runs (a stop from the keyboard).
  int cursorRow() const { return cursorRow_.load(std::memory_order_relaxed); }
  int cursorColumn() const { return cursorColumn_.load(std::memory_order_relaxed); }
  bool cursorHidden() const { return cursorHidden_; }
  // The shape the cursor has while it is shown: normal, insert or atStart.
  CursorSetting cursorShape() const { return cursorShape_; }
  // The last setting asked for: hidden, or the shape.
  CursorSetting cursorSetting() const {
    return cursorHidden_ ? CursorSetting::hidden : cursorShape_;
  }

 protected:
  // The damage, handed over and cleared.
  CellDamage takeDamage();
  // `cells` count as changed though they hold what they held: the blink
  // turned, or the display lost what it showed.
  void redraw(const CellRect& cells);
  void redrawAll() { redraw({1, rows(), 1, columns()}); }
  // Whether the drawn blink shows `cell` as a blank now.
  bool blankNow(const Cell& cell) const { return drawnBlink_ && drawnBlink_->hides(cell); }
  // Before the display is handed back: blinking cells that the drawn blink
  // hides now are shown again, each told to blinkTurned. False when none was
  // hidden.
  bool showBlinkingText();

  // The painter's part; each has nothing to do unless a display overrides it.
  // After each operation that changed cells.
  virtual void cellsChanged(const CellChange&) {}
  // flush(): paint the damage and the cursor as they are now.
  virtual void paint() {}
  // beep() and loadStandardPalette(): the display's bell and its palette.
  virtual void soundBell() {}
  virtual void loadPalette() {}
  // The drawn blink turned the cell at (row, column); it is redrawn at the
  // flush that follows unless the display paints it at once.
  virtual void blinkTurned(int row, int column) { redraw({row, row, column, column}); }

 private:
  // Rows top..bottom scrolled or filled: those of them on the screen, which
  // are asserted to be all.
  void changeBand(CellChange::Kind kind, int top, int bottom, std::uint8_t attribute);
  // Every change: its damage, the drawn blink, the painter.
  void changed(const CellChange& change);

  ScreenInfo mode_;  // its cursor is not kept here
  CellGrid grid_;
  std::atomic<int> cursorRow_;
  std::atomic<int> cursorColumn_;
  CursorSetting cursorShape_ = CursorSetting::atStart;
  bool cursorHidden_ = false;
  CellDamage damage_;
  std::optional<DrawnBlink> drawnBlink_;
};

}  // namespace vornellumbrik::platform
