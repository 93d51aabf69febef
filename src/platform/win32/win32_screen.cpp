// The console screen: the program's screen buffer, the changed cells and the
// cursor written to it, the palette, and the last screen handed over to the
// user's buffer.
#include "platform/win32/win32_screen.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "charset/code_page_866.h"
#include "platform/pc/standard_palette.h"

namespace vornellumbrik::platform {
namespace {

// Attribute bit 7 is the blink on the PC and a bright background to the
// console: the blink is drawn, the bit never sent.
WORD consoleAttribute(std::uint8_t attribute) {
  return static_cast<WORD>(attribute & ~kBlinkBit);
}

CHAR_INFO consoleCell(const Cell& cell, bool hidden) {
  CHAR_INFO c{};
  c.Char.UnicodeChar = static_cast<WCHAR>(hidden ? U' ' : unicodeFromCodePage866(cell.glyph));
  c.Attributes = consoleAttribute(cell.attribute);
  return c;
}

COORD coord(int x, int y) {
  return COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)};
}

SMALL_RECT rect(int left, int top, int right, int bottom) {
  return SMALL_RECT{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                    static_cast<SHORT>(bottom)};
}

bool sameCursor(const CONSOLE_CURSOR_INFO& a, const CONSOLE_CURSOR_INFO& b) {
  return a.dwSize == b.dwSize && a.bVisible == b.bVisible;
}

}  // namespace

OpenResult<Win32Screen> Win32Screen::open(HANDLE userBuffer) {
  const auto refused = [] { return OpenResult<Win32Screen>::refused(kNoBufferOfItsOwn); };
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  CONSOLE_CURSOR_INFO cursor{};
  if (::GetConsoleScreenBufferInfoEx(userBuffer, &info) == 0 ||
      ::GetConsoleCursorInfo(userBuffer, &cursor) == 0) {
    return refused();
  }
  OwnedHandle buffer(::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                 CONSOLE_TEXTMODE_BUFFER, nullptr));
  if (!buffer) return refused();
  return OpenResult<Win32Screen>(
      std::unique_ptr<Win32Screen>(new Win32Screen(userBuffer, std::move(buffer), info, cursor)));
}

bool Win32Screen::show() {
  if (shown_ || closed_) return shown_;
  shown_ = ::SetConsoleActiveScreenBuffer(buffer_.get()) != 0;
  return shown_;
}

Win32Screen::Win32Screen(HANDLE userBuffer, OwnedHandle buffer,
                         const CONSOLE_SCREEN_BUFFER_INFOEX& userInfo,
                         const CONSOLE_CURSOR_INFO& userCursor)
    // Found in 80 by 25, the cursor at (1, 1), nothing shown yet.
    : CellScreen(ScreenInfo{}, Blink::drawn),
      userBuffer_(userBuffer),
      buffer_(std::move(buffer)),
      userInfo_(userInfo),
      userCursor_(userCursor) {
  fitBuffer();
}

Win32Screen::~Win32Screen() {
  close();
}

// The buffer as large as the mode, and the window all of it as far as the
// display allows. A window may not reach past its buffer: it is made small
// first, then the buffer, then the window.
void Win32Screen::fitBuffer() {
  const SMALL_RECT tiny = rect(0, 0, 0, 0);
  ::SetConsoleWindowInfo(buffer_.get(), TRUE, &tiny);
  ::SetConsoleScreenBufferSize(buffer_.get(), coord(columns(), rows()));
  const COORD largest = ::GetLargestConsoleWindowSize(buffer_.get());
  const int width = largest.X > 0 ? std::min<int>(columns(), largest.X) : columns();
  const int height = largest.Y > 0 ? std::min<int>(rows(), largest.Y) : rows();
  const SMALL_RECT window = rect(0, 0, width - 1, height - 1);
  ::SetConsoleWindowInfo(buffer_.get(), TRUE, &window);
  shownPosition_.reset();
}

void Win32Screen::cellsChanged(const CellChange& change) {
  if (change.kind == CellChange::Kind::modeSet) fitBuffer();
}

void Win32Screen::loadPalette() {
  COLORREF table[16];
  for (std::size_t i = 0; i < 16; ++i) {
    // 0xRRGGBB to the console's 0x00BBGGRR.
    const std::uint32_t rgb = kStandardPalette[i];
    table[i] = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }
  if (std::equal(std::begin(table), std::end(table), std::begin(userInfo_.ColorTable))) return;
  setPalette(table);
  paletteChanged_ = true;
}

// The colour table is the console's, not one buffer's: it is set through the
// program's buffer, whose window the call may disturb (it is put right).
void Win32Screen::setPalette(const COLORREF (&table)[16]) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (::GetConsoleScreenBufferInfoEx(buffer_.get(), &info) == 0) return;
  std::copy(std::begin(table), std::end(table), std::begin(info.ColorTable));
  ::SetConsoleScreenBufferInfoEx(buffer_.get(), &info);
  fitBuffer();
}

// The cells of one rectangle in one write; nothing to write for none.
bool Win32Screen::writeDamage(const CellRect& changed) {
  if (changed.empty()) return true;
  const int width = changed.right - changed.left + 1;
  const int height = changed.bottom - changed.top + 1;
  std::vector<CHAR_INFO> out(static_cast<std::size_t>(width * height));
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const Cell& cell = cells().at(changed.top + r, changed.left + c);
      out[static_cast<std::size_t>(r * width + c)] = consoleCell(cell, blankNow(cell));
    }
  }
  SMALL_RECT region =
      rect(changed.left - 1, changed.top - 1, changed.right - 1, changed.bottom - 1);
  return ::WriteConsoleOutputW(buffer_.get(), out.data(), coord(width, height), coord(0, 0),
                               &region) != 0;
}

bool Win32Screen::applyCursor() {
  CONSOLE_CURSOR_INFO wanted = userCursor_;
  if (cursorHidden()) {
    wanted.bVisible = FALSE;
  } else if (cursorShape() == CursorSetting::normal) {
    wanted = {kNormalCursorPercent, TRUE};
  } else if (cursorShape() == CursorSetting::insert) {
    wanted = {kInsertCursorPercent, TRUE};
  }
  if (!shownCursor_ || !sameCursor(*shownCursor_, wanted)) {
    if (::SetConsoleCursorInfo(buffer_.get(), &wanted) == 0) return false;
    shownCursor_ = wanted;
  }
  const COORD at = coord(cursorColumn() - 1, cursorRow() - 1);
  if (!cursorHidden() &&
      (!shownPosition_ || shownPosition_->X != at.X || shownPosition_->Y != at.Y)) {
    if (::SetConsoleCursorPosition(buffer_.get(), at) == 0) return false;
    shownPosition_ = at;
  }
  return true;
}

void Win32Screen::paint() {
  if (closed_ || failed_) return;
  if (repaintRequested_.exchange(false)) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(buffer_.get(), &info) != 0 &&
        (info.dwSize.X != columns() || info.dwSize.Y != rows())) {
      fitBuffer();
    }
    redrawAll();
    shownCursor_.reset();
    shownPosition_.reset();
  }
  bool ok = writeDamage(takeDamage().bounds());
  if (ok && beepPending_) {
    // The console's own bell, as a terminal's: BEL through the processed
    // output of the program's buffer, which prints nothing.
    DWORD written = 0;
    ok = ::WriteConsoleW(buffer_.get(), L"\a", 1, &written, nullptr) != 0;
    beepPending_ = false;
    shownPosition_.reset();
  }
  if (ok) ok = applyCursor();
  if (!ok) {
    failed_ = true;
    if (onWriteFailed_) onWriteFailed_();
  }
}

// The rows that hold something: up to the cursor, and any row below it that
// is not blank in the standard colours; each row written on its own and
// checked, the part of a wider buffer beyond the program's columns blanked
// in the user's colours (a write of the whole of a wide buffer at once is
// more than the console takes). False, with the cursor left where the user
// had it, when the console does not take it.
bool Win32Screen::handOverLastScreen() {
  CONSOLE_SCREEN_BUFFER_INFO user{};
  if (::GetConsoleScreenBufferInfo(userBuffer_, &user) == 0) return false;
  int used = cursorRow();
  for (int r = rows(); r > used; --r) {
    const auto row = cells().row(r);
    if (std::any_of(row.begin(), row.end(), [](const Cell& c) { return c != Cell{}; })) {
      used = r;
      break;
    }
  }
  const int width = user.dwSize.X;
  const int height = user.dwSize.Y;
  used = std::min(used, height);
  // Below the user's last line, scrolled up when the buffer has no room left.
  int top = user.dwCursorPosition.X == 0 ? user.dwCursorPosition.Y : user.dwCursorPosition.Y + 1;
  if (top + used > height) {
    const int up = top + used - height;
    const SMALL_RECT whole = rect(0, 0, width - 1, height - 1);
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = user.wAttributes;
    if (::ScrollConsoleScreenBufferW(userBuffer_, &whole, nullptr, coord(0, -up), &blank) == 0) {
      return false;
    }
    top -= up;
  }
  const int shownColumns = std::min(columns(), width);
  std::vector<CHAR_INFO> line(static_cast<std::size_t>(shownColumns));
  for (int r = 0; r < used; ++r) {
    for (int c = 0; c < shownColumns; ++c) {
      line[static_cast<std::size_t>(c)] = consoleCell(cells().at(r + 1, c + 1), false);
    }
    SMALL_RECT region = rect(0, top + r, shownColumns - 1, top + r);
    if (::WriteConsoleOutputW(userBuffer_, line.data(), coord(shownColumns, 1), coord(0, 0),
                              &region) == 0) {
      return false;
    }
    if (width > shownColumns) {
      const COORD rest = coord(shownColumns, top + r);
      const auto length = static_cast<DWORD>(width - shownColumns);
      DWORD done = 0;
      if (::FillConsoleOutputCharacterW(userBuffer_, L' ', length, rest, &done) == 0 ||
          ::FillConsoleOutputAttribute(userBuffer_, user.wAttributes, length, rest, &done) == 0) {
        return false;
      }
    }
  }
  const int column = std::min(cursorColumn() - 1, width - 1);
  return ::SetConsoleCursorPosition(userBuffer_, coord(column, top + cursorRow() - 1)) != 0;
}

void Win32Screen::close() {
  if (closed_) return;
  // The run is ending: a last write that fails is no stop any more, and
  // every step below is taken whatever it met.
  onWriteFailed_ = nullptr;
  flush();
  closed_ = true;
  if (!shown_) return;
  if (paletteChanged_) setPalette(userInfo_.ColorTable);
  handOverLastScreen();
  ::SetConsoleActiveScreenBuffer(userBuffer_);
}

}  // namespace vornellumbrik::platform
