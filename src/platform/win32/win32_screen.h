// The text screen on the Windows console: a screen buffer of the program's
// own, of the text mode's size, made the console's active one while the
// program runs, so that the user's buffer (its size, its scrollback, its
// cursor) is never touched. The cell screen's cells are the truth; the
// rectangle of those changed since the last flush goes to the console in one
// WriteConsoleOutputW, each glyph as the Unicode character of the program's
// own code page 866 table (so 01h-1Fh show as their pictures). The console
// takes attribute bit 7 for a bright background, so the blink is drawn by
// the program. At the end the user's buffer is made active again, with the
// program's last screen written into it below the user's cursor, as a DOS
// screen stayed after the program.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/open_result.h"
#include "platform/pc/cell_screen.h"
#include "platform/win32/owned_handle.h"

namespace vornellumbrik::platform {

class Win32Screen final : public CellScreen {
 public:
  // The screen on the console whose active screen buffer `userBuffer` is (a
  // console output handle open for reading and writing; it stays the
  // caller's): a new buffer of 80 by 25 cells, not shown yet. Refused, with
  // kNoBufferOfItsOwn, when `userBuffer` is no console or the console makes
  // no buffer; the console is as it was then.
  static OpenResult<Win32Screen> open(HANDLE userBuffer);
  static constexpr const char* kNoBufferOfItsOwn =
      "the console gives the program no screen buffer of its own";
  ~Win32Screen() override;

  // Makes the program's buffer the console's active one; false when the
  // console refuses (the user's buffer stays). Once the keys are the
  // program's: a Ctrl+C or Ctrl+Break that the console still handled itself
  // would end the process with the user's screen hidden.
  bool show();

  // Any thread: the screen buffer's size may have changed (a window event):
  // at the next flush the size is put right and everything is repainted.
  void requestRepaint() { repaintRequested_ = true; }

  // The end: pending output written, the palette as the console had it, the
  // last screen below the user's cursor and the cursor after it, and the
  // user's buffer active again; each step whatever an earlier write met (the
  // console's own buffer may take what the program's did not), and none
  // reported any more. Nothing of it when the screen was never shown. Safe
  // to call twice.
  void close();

  // Called on the dialogue thread when the console can no longer be written
  // (it is gone); it may throw. Called once; afterwards nothing is written.
  void onWriteFailed(std::function<void()> handler) { onWriteFailed_ = std::move(handler); }

  // The cursor's size, in per cent of the cell from the bottom: an underline
  // of two of the VGA's sixteen lines, and the lower half.
  static constexpr DWORD kNormalCursorPercent = 13;
  static constexpr DWORD kInsertCursorPercent = 50;

 private:
  Win32Screen(HANDLE userBuffer, OwnedHandle buffer, const CONSOLE_SCREEN_BUFFER_INFOEX& userInfo,
              const CONSOLE_CURSOR_INFO& userCursor);
  void cellsChanged(const CellChange& change) override;
  void paint() override;
  void soundBell() override { beepPending_ = true; }
  void loadPalette() override;

  void fitBuffer();
  bool writeDamage(const CellRect& cells);
  bool applyCursor();
  void setPalette(const COLORREF (&table)[16]);
  bool handOverLastScreen();

  const HANDLE userBuffer_;
  const OwnedHandle buffer_;  // the program's own
  CONSOLE_SCREEN_BUFFER_INFOEX userInfo_;
  const CONSOLE_CURSOR_INFO userCursor_;

  // What the console shows; nothing: not known.
  std::optional<COORD> shownPosition_;
  std::optional<CONSOLE_CURSOR_INFO> shownCursor_;

  bool paletteChanged_ = false;
  bool beepPending_ = false;
  std::atomic<bool> repaintRequested_{false};
  bool failed_ = false;
  bool shown_ = false;
  bool closed_ = false;
  std::function<void()> onWriteFailed_;
};

}  // namespace vornellumbrik::platform
