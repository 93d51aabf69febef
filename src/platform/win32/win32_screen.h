// The text screen on the Windows console: a screen buffer of the program's
// own, of the text mode's size, made the console's active one while the
// program runs, so that the user's buffer (its size, its scrollback, its
// cursor) is never touched. A shadow array of cells is the truth; the cells
// changed since the last flush go to the console in one WriteConsoleOutputW,
// each glyph as the Unicode character of the program's own code page 866
// table (so 01h-1Fh show as their pictures). The console takes attribute bit
// 7 for a bright background, so the blink is drawn by the program. At the end
// the user's buffer is made active again, with the program's last screen
// written into it below the user's cursor, as a DOS screen stayed after the
// program.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/pc/blink_clock.h"
#include "platform/pc/cell_grid.h"
#include "platform/pc/wait_companion.h"
#include "platform/text_screen.h"

namespace vornellumbrik::platform {

class Win32Screen final : public TextScreen, public WaitCompanion {
 public:
  // The screen on the console whose active screen buffer `userBuffer` is (a
  // console output handle open for reading and writing; it stays the
  // caller's): a new buffer of 80 by 25 cells, made active. nullptr when
  // `userBuffer` is no console or the console makes no buffer.
  static std::unique_ptr<Win32Screen> open(HANDLE userBuffer);
  ~Win32Screen() override;
  Win32Screen(const Win32Screen&) = delete;
  Win32Screen& operator=(const Win32Screen&) = delete;

  // TextScreen, on the dialogue thread.
  ScreenInfo screenInfo() override;
  void setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) override;
  void writeCells(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> glyphs,
                  std::uint8_t attribute) override;
  void moveCursor(std::uint8_t row, std::uint8_t column) override;
  void setCursorShape(CursorSetting setting) override;
  void scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  void fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  void loadStandardPalette() override;
  void beep() override;
  void flush() override;

  // WaitCompanion: flush before every wait, and the blink's timer.
  void beforeWait() override { flush(); }
  std::optional<std::chrono::steady_clock::time_point> deadline() override;
  void onDeadline() override;

  // Any thread: the screen buffer's size may have changed (a window event):
  // at the next flush the size is put right and everything is repainted.
  void requestRepaint() { repaintRequested_ = true; }

  // The end: pending output written, the user's buffer active again with the
  // last screen below its cursor and the cursor after it, the palette as the
  // console had it. Safe to call twice.
  void close();

  // Called on the dialogue thread when the console can no longer be written
  // (it is gone); it may throw. Called once; afterwards nothing is written.
  void onWriteFailed(std::function<void()> handler) { onWriteFailed_ = std::move(handler); }

  // The cursor's size, in per cent of the cell from the bottom: an underline
  // of two of the VGA's sixteen lines, and the lower half.
  static constexpr DWORD kNormalCursorPercent = 13;
  static constexpr DWORD kInsertCursorPercent = 50;

 private:
  Win32Screen(HANDLE userBuffer, HANDLE buffer, const CONSOLE_SCREEN_BUFFER_INFOEX& userInfo,
              const CONSOLE_CURSOR_INFO& userCursor);
  void fitBuffer();
  void markDirty(int top, int bottom, int left, int right);
  void markAll() { markDirty(1, shadow_.rows(), 1, shadow_.columns()); }
  void cellsChanged();
  bool writeDirty();
  bool applyCursor();
  void setPalette(const COLORREF (&table)[16]);
  void handOverLastScreen();

  const HANDLE userBuffer_;
  const HANDLE buffer_;  // the program's own, owned
  CONSOLE_SCREEN_BUFFER_INFOEX userInfo_;
  const CONSOLE_CURSOR_INFO userCursor_;
  CellGrid shadow_;
  DrawnBlink blink_;

  // The cells changed since the last flush: rows and columns, 1-based; none
  // while top > bottom.
  int dirtyTop_ = 1;
  int dirtyBottom_ = 0;
  int dirtyLeft_ = 1;
  int dirtyRight_ = 0;

  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  CursorSetting cursorSetting_ = CursorSetting::atStart;
  bool cursorHidden_ = false;
  // What the console shows; nothing: not known.
  std::optional<COORD> shownPosition_;
  std::optional<CONSOLE_CURSOR_INFO> shownCursor_;

  bool paletteChanged_ = false;
  bool beepPending_ = false;
  std::atomic<bool> repaintRequested_{false};
  bool failed_ = false;
  bool closed_ = false;
  std::function<void()> onWriteFailed_;
};

}  // namespace vornellumbrik::platform
