// The text screen on a real terminal: the console's W-by-H cells are the
// terminal's top-left W-by-H cells. The cell screen's cells are the truth;
// each change is turned into escape sequences as it is made, in its order (so
// that a scroll is a scroll on the terminal too), gathered in one buffer,
// which is written with one write() when the program is about to wait. Colours are sent
// only when they change, scrolling uses a scroll region over the text window
// so that the key line stays put, blinking is drawn at the PC's rate, and a
// resize or a continue after a stop is answered by a repaint from the shadow.
// A terminal made lower than the console mid-run shows the band of the
// console's rows around the cursor, and one made narrower the band of its
// columns around the cursor, so that the question being asked and the entry
// stay in view. The cursor takes the colour of the text of its cell, as the
// PC's does, where the terminal lets its colour be set (many draw it in
// their default text colour otherwise, which may be the black of the
// console's background).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/pc/cell_screen.h"
#include "platform/posix/terminal_give_back.h"
#include "platform/posix/terminal_traits.h"

namespace vornellumbrik::platform {

// The console's size on a terminal of `rows` by `columns`: 80 columns when
// there are 80, else 40; 50, 43 or 25 rows, the most that fit, or all rows of
// a terminal with 10 to 24. Nothing for a terminal smaller than 40 by 10.
struct ConsoleSize {
  std::uint8_t columns;
  std::uint8_t rows;
};
std::optional<ConsoleSize> consoleSizeFor(int rows, int columns);

class TerminalScreen final : public CellScreen {
 public:
  // The screen on terminal `fd` (which stays the caller's) of the given size,
  // with its cursor at (cursorRow, cursorColumn), both 1-based. Nothing is
  // written until the first change. The size must fit consoleSizeFor.
  // What it changes besides the cells is told to `giveBack` (one of its own
  // when none is given), which must outlive it.
  TerminalScreen(int fd, TerminalTraits traits, int terminalRows, int terminalColumns,
                 int cursorRow, int cursorColumn, TerminalGiveBack* giveBack = nullptr);
  ~TerminalScreen() override;

  // Any thread: the terminal is now `rows` by `columns` (SIGWINCH); the screen
  // is repainted, within the new size, at the next flush. The console's size
  // stays; on a terminal lower or narrower than the console, the rows and
  // columns around the cursor are shown.
  void requestResize(int rows, int columns);
  // Any thread: repaint everything at the next flush.
  void requestRepaint();
  // Any thread (the signal thread, before the process stops): give the
  // terminal back as it was (attributes, scroll region, cursor, at the start
  // of a row), and write nothing more until resume(), which repaints.
  void suspend();
  void resume();
  // The end: pending output written, blinking text left shown, then the
  // cursor's shape and colour as found, a visible cursor where the console
  // left it (or at the start of the next row, when that is not the start of
  // one), the scroll region and the attributes reset. Nothing else on the
  // screen changes. A screen that never drew writes nothing. Safe to call
  // twice.
  void close();

  // Called on the dialogue thread when a write fails for good (EPIPE, EIO);
  // it may throw. Called once; afterwards the screen writes nothing.
  void onWriteFailed(std::function<void()> handler) { onWriteFailed_ = std::move(handler); }

 private:
  void cellsChanged(const CellChange& change) override;
  void paint() override;
  void soundBell() override;
  void blinkTurned(int row, int column) override { drawCell(row, column); }

  // The terminal row that shows console row `row`, and the terminal column
  // that shows console column `column`; 0 when it is not shown.
  int terminalRowOf(int row) const;
  int terminalColumnOf(int column) const;
  // The console's rows and columns the terminal shows, from viewTop_ and
  // viewLeft_ on.
  int shownRows() const;
  int shownColumns() const;
  bool chooseView();
  void drawCell(int row, int column);
  void drawRow(int row);
  void drawScroll(int top, int bottom, std::uint8_t attribute);
  void drawFill(int top, int bottom, std::uint8_t attribute);
  void eraseOutside();
  // Terminal coordinates.
  void moveTo(int terminalRow, int column);
  void setAttribute(std::uint8_t attribute);
  void setRegion(int top, int bottom);
  void applyCursor();
  void applyCursorColour();
  void repaint();
  bool applyRequests();
  void handBack(std::string& out) const;
  bool writeOut(std::string_view bytes);

  const int fd_;
  const TerminalTraits traits_;
  int terminalRows_;
  int terminalColumns_;
  const std::unique_ptr<TerminalGiveBack> ownGiveBack_;  // when none was given
  TerminalGiveBack& giveBack_;
  // The console row on the terminal's first row, and the console column on
  // its first column: 1 unless the terminal is lower, or narrower, than the
  // console. Changed by flush only, with writeMutex_ held.
  int viewTop_ = 1;
  int viewLeft_ = 1;

  std::string out_;  // gathered output, written by flush

  // What the terminal shows now, as far as we know. 0 or nullopt: unknown.
  std::optional<std::uint8_t> shownAttribute_;
  int shownRow_ = 0;
  int shownColumn_ = 0;
  int regionTop_ = 0;  // 0: no region set
  int regionBottom_ = 0;
  std::optional<bool> shownVisible_;
  std::optional<CursorSetting> shownShape_;  // normal, insert or atStart
  std::optional<int> shownCursorColour_;     // the PC colour it was given

  // Requests from other threads, taken at the next flush.
  std::atomic<bool> repaintRequested_{false};
  std::atomic<int> requestedRows_{0};
  std::atomic<int> requestedColumns_{0};

  std::mutex writeMutex_;  // one writer of the terminal at a time
  bool drawn_ = false;     // anything was ever written
  bool suspended_ = false;
  bool failed_ = false;
  bool closed_ = false;
  std::function<void()> onWriteFailed_;
};

}  // namespace vornellumbrik::platform
