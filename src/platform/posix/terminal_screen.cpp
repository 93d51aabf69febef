// The terminal screen: the output buffer, and the escape sequences that keep
// the terminal showing what the cell screen holds.
#include "platform/posix/terminal_screen.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>

#include "charset/terminal_charset.h"
#include "platform/pc/standard_palette.h"
#include "platform/posix/terminal_sequences.h"
#include "platform/posix/write_fully.h"

namespace vornellumbrik::platform {
namespace {

namespace seq = sequences;

// The terminal's colour number (0-7: black, red, green, yellow, blue,
// magenta, cyan, white) of each PC colour number 0-7 (black, blue, green,
// cyan, red, magenta, brown, light grey).
constexpr std::array<int, 8> kAnsiOfPcColour{0, 4, 2, 6, 1, 5, 3, 7};

int clampTo(int value, int low, int high) {
  return std::max(low, std::min(value, high));
}

// CSI a final, and CSI a ; b final.
void appendCsi(std::string& out, int a, char final) {
  out += seq::kCsi;
  out += std::to_string(a);
  out += final;
}

void appendCsi(std::string& out, int a, int b, char final) {
  out += seq::kCsi;
  out += std::to_string(a);
  out += seq::kParameterSeparator;
  out += std::to_string(b);
  out += final;
}

// The screen found on a terminal that must be large enough: the console's
// size, not switchable, the cursor where the terminal has it.
ScreenInfo foundOn(int terminalRows, int terminalColumns, int cursorRow, int cursorColumn) {
  const std::optional<ConsoleSize> size = consoleSizeFor(terminalRows, terminalColumns);
  assert(size);
  ScreenInfo info;
  info.switchable = false;
  info.columns = size->columns;
  info.rows = size->rows;
  info.cursorRow = static_cast<std::uint8_t>(clampTo(cursorRow, 1, size->rows));
  info.cursorColumn = static_cast<std::uint8_t>(clampTo(cursorColumn, 1, size->columns));
  return info;
}

}  // namespace

std::optional<ConsoleSize> consoleSizeFor(int rows, int columns) {
  if (rows < 10 || columns < 40) return std::nullopt;
  const std::uint8_t w = columns >= 80 ? 80 : 40;
  std::uint8_t h = 25;
  if (rows >= 50) {
    h = 50;
  } else if (rows >= 43) {
    h = 43;
  } else if (rows < 25) {
    h = static_cast<std::uint8_t>(rows);
  }
  return ConsoleSize{w, h};
}

TerminalScreen::TerminalScreen(int fd, TerminalTraits traits, int terminalRows, int terminalColumns,
                               int cursorRow, int cursorColumn, TerminalGiveBack* giveBack)
    // The cells start as blanks: what the terminal shows before the first
    // use is not known, and not ours to repaint until we have drawn it. Every
    // terminal gets the blink drawn: terminals blink at rates of their own,
    // or not at all.
    : CellScreen(foundOn(terminalRows, terminalColumns, cursorRow, cursorColumn), Blink::drawn),
      fd_(fd),
      traits_(std::move(traits)),
      terminalRows_(terminalRows),
      terminalColumns_(terminalColumns),
      ownGiveBack_(giveBack != nullptr ? nullptr
                                       : std::make_unique<TerminalGiveBack>(traits_.linuxConsole)),
      giveBack_(giveBack != nullptr ? *giveBack : *ownGiveBack_),
      shownRow_(cursorRow),
      shownColumn_(cursorColumn),
      shownVisible_(true),
      shownShape_(CursorSetting::atStart) {}

TerminalScreen::~TerminalScreen() {
  close();
}

int TerminalScreen::terminalRowOf(int row) const {
  const int shown = row - viewTop_ + 1;
  return shown >= 1 && shown <= terminalRows_ ? shown : 0;
}

int TerminalScreen::terminalColumnOf(int column) const {
  const int shown = column - viewLeft_ + 1;
  return shown >= 1 && shown <= terminalColumns_ ? shown : 0;
}

int TerminalScreen::shownRows() const {
  return std::min(rows() - viewTop_ + 1, terminalRows_);
}

int TerminalScreen::shownColumns() const {
  return std::min(columns() - viewLeft_ + 1, terminalColumns_);
}

// A terminal at least as high as the console shows it whole. A lower one shows
// a band of its rows: the same band while the cursor stays in it, else the
// band that has the cursor on its second-last row, as far as the console's
// rows allow. So the prompt (on the cursor's row or just above it) and the
// row an entry runs on to stay in view, and a dialogue scrolling on its
// window's bottom row is shown with the key line below it. Across, the same:
// a narrower terminal shows the band of columns that has the cursor, and
// when the cursor leaves it, the band that has the cursor in its middle (so
// that typing on moves it every half a width, not at every key), as far as
// the console's columns allow. True when the view moved.
bool TerminalScreen::chooseView() {
  int top = 1;
  if (terminalRows_ < rows()) {
    const int lastTop = rows() - terminalRows_ + 1;
    const int row = cursorRow();
    top = std::min(viewTop_, lastTop);
    const bool shown = row >= top && row <= top + terminalRows_ - 1;
    if (!shown) top = clampTo(row - terminalRows_ + 2, 1, lastTop);
  }
  int left = 1;
  if (terminalColumns_ < columns()) {
    const int lastLeft = columns() - terminalColumns_ + 1;
    const int column = cursorColumn();
    left = std::min(viewLeft_, lastLeft);
    const bool shown = column >= left && column <= left + terminalColumns_ - 1;
    if (!shown) left = clampTo(column - terminalColumns_ / 2, 1, lastLeft);
  }
  if (top == viewTop_ && left == viewLeft_) return false;
  viewTop_ = top;
  viewLeft_ = left;
  return true;
}

// --- output primitives ------------------------------------------------------

void TerminalScreen::moveTo(int row, int column) {
  assert(row >= 1 && row <= terminalRows_ && column >= 1 && column <= terminalColumns_);
  if (row == shownRow_ && column == shownColumn_) return;
  if (row == shownRow_ && shownColumn_ != 0) {
    if (column == 1) {
      out_ += seq::kCarriageReturn;
    } else {
      appendCsi(out_, column, seq::kCursorColumnFinal);
    }
  } else {
    appendCsi(out_, row, column, seq::kCursorPositionFinal);
  }
  shownRow_ = row;
  shownColumn_ = column;
}

void TerminalScreen::setAttribute(std::uint8_t attribute) {
  // The terminal is never told to blink: terminals blink at rates of their
  // own, or not at all. The blink is drawn.
  attribute &= static_cast<std::uint8_t>(~kBlinkBit);
  if (shownAttribute_ == attribute) return;

  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool full = !shownAttribute_;
  const int oldForeground = full ? -1 : (*shownAttribute_ & 0x0F);
  const int oldBackground = full ? -1 : ((*shownAttribute_ >> 4) & 0x07);

  std::string parameters = full ? std::to_string(seq::kSgrReset) : "";
  const auto add = [&](const std::string& p) {
    if (!parameters.empty()) parameters += seq::kParameterSeparator;
    parameters += p;
  };
  const auto direct = [](int base, int colour) {
    const std::uint32_t rgb = kStandardPalette[static_cast<std::size_t>(colour)];
    std::string p = std::to_string(base);
    for (const std::uint32_t part :
         {std::uint32_t{seq::kSgrDirectColourRgb}, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF}) {
      p += seq::kParameterSeparator;
      p += std::to_string(part);
    }
    return p;
  };
  if (foreground != oldForeground) {
    const int ansi = kAnsiOfPcColour[static_cast<std::size_t>(foreground & 7)];
    add(traits_.directColour ? direct(seq::kSgrDirectForeground, foreground)
        : foreground < 8     ? std::to_string(seq::kSgrForeground + ansi)
                             : std::to_string(seq::kSgrBrightForeground + ansi));
  }
  if (background != oldBackground) {
    add(traits_.directColour
            ? direct(seq::kSgrDirectBackground, background)
            : std::to_string(seq::kSgrBackground +
                             kAnsiOfPcColour[static_cast<std::size_t>(background)]));
  }
  out_ += seq::kCsi;
  out_ += parameters;
  out_ += seq::kSgrFinal;
  shownAttribute_ = attribute;
}

void TerminalScreen::setRegion(int top, int bottom) {
  if (regionTop_ == top && regionBottom_ == bottom) return;
  appendCsi(out_, top, bottom, seq::kScrollRegionFinal);
  regionTop_ = top;
  regionBottom_ = bottom;
  // DECSTBM homes the cursor.
  shownRow_ = 0;
  shownColumn_ = 0;
}

void TerminalScreen::drawCell(int row, int column) {
  const int shownRow = terminalRowOf(row);
  const int shownColumn = terminalColumnOf(column);
  if (shownRow == 0 || shownColumn == 0) return;
  const Cell cell = cells().at(row, column);
  moveTo(shownRow, shownColumn);
  setAttribute(cell.attribute);
  const bool hidden = blankNow(cell);
  char shown[4];
  const std::size_t n = appendGlyph(traits_.charset, hidden ? ' ' : cell.glyph, shown, 0);
  out_.append(shown, n);
  // After the terminal's last column the cursor waits to wrap: its position
  // is then best not relied on.
  shownColumn_ = shownColumn < terminalColumns_ ? shownColumn + 1 : 0;
  if (shownColumn_ == 0) shownRow_ = 0;
}

void TerminalScreen::drawRow(int row) {
  for (int c = viewLeft_; c < viewLeft_ + shownColumns(); ++c) drawCell(row, c);
}

// A terminal larger than the console shows the console in its top-left
// corner; what lies to the right of it and below it is not the console's and
// is blanked in the terminal's own colours, so that nothing left from before
// the run (a shell's lines) stands beside the screen.
void TerminalScreen::eraseOutside() {
  const bool wider = terminalColumns_ > shownColumns();
  const bool taller = terminalRows_ > shownRows();
  if (!wider && !taller) return;
  out_ += seq::kResetAttributes;
  shownAttribute_.reset();
  if (wider) {
    for (int r = 1; r <= shownRows(); ++r) {
      moveTo(r, shownColumns() + 1);
      out_ += seq::kEraseToLineEnd;
    }
  }
  if (taller) {
    moveTo(shownRows() + 1, 1);
    out_ += seq::kEraseToScreenEnd;
  }
}

// --- the changes --------------------------------------------------------------

void TerminalScreen::cellsChanged(const CellChange& change) {
  const CellRect& cells = change.cells;
  switch (change.kind) {
    case CellChange::Kind::written:
      for (int c = cells.left; c <= cells.right; ++c) drawCell(cells.top, c);
      break;
    case CellChange::Kind::scrolled:
      drawScroll(cells.top, cells.bottom, change.attribute);
      break;
    case CellChange::Kind::filled:
    // The terminal's size is not ours to change: a mode only blanks the cells.
    case CellChange::Kind::modeSet:
      drawFill(cells.top, cells.bottom, change.attribute);
      break;
  }
}

void TerminalScreen::drawScroll(int top, int bottom, std::uint8_t attribute) {
  // The part of the band the terminal shows scrolls there; its new last row
  // is blank in the current colours, or, when the band goes on below what is
  // shown, the row that came up from there.
  const int first = std::max<int>(top, viewTop_);
  const int last = std::min<int>(bottom, viewTop_ + shownRows() - 1);
  if (first > last) return;
  if (first == last) {
    drawRow(first);
    return;
  }
  setRegion(terminalRowOf(first), terminalRowOf(last));
  moveTo(terminalRowOf(last), 1);
  setAttribute(attribute);
  out_ += seq::kIndex;
  if (!traits_.backgroundColourErase || last < bottom) drawRow(last);
}

void TerminalScreen::drawFill(int top, int bottom, std::uint8_t attribute) {
  const int width = shownColumns();
  for (int r = top; r <= bottom; ++r) {
    const int shownRow = terminalRowOf(r);
    if (shownRow == 0) continue;
    if (traits_.backgroundColourErase) {
      moveTo(shownRow, 1);
      setAttribute(attribute);
      appendCsi(out_, width, seq::kEraseCharactersFinal);
    } else {
      drawRow(r);
    }
  }
  // A fill from the top row is a clear of the screen (or a mode switch).
  if (top == 1) eraseOutside();
}

void TerminalScreen::soundBell() {
  out_ += seq::kBell;
}

// --- the cursor, the flush, the threads' requests ------------------------------

void TerminalScreen::applyCursor() {
  if (cursorHidden()) {
    if (shownVisible_ != false) out_ += seq::kHideCursor;
    shownVisible_ = false;
    return;
  }
  const int row = terminalRowOf(cursorRow());
  const int column = terminalColumnOf(cursorColumn());
  if (row != 0 && column != 0) moveTo(row, column);
  applyCursorColour();
  if (shownShape_ != cursorShape()) {
    const bool linux = traits_.linuxConsole;
    switch (cursorShape()) {
      case CursorSetting::normal:
        out_ += linux ? seq::kLinuxCursorUnderline : seq::kCursorUnderline;
        break;
      case CursorSetting::insert:
        out_ += linux ? seq::kLinuxCursorLowerHalf : seq::kCursorBlock;
        break;
      case CursorSetting::atStart:
      case CursorSetting::hidden:
        out_ += linux ? seq::kLinuxCursorDefault : seq::kCursorTerminalShape;
        break;
    }
    shownShape_ = cursorShape();
  }
  if (shownVisible_ != true) out_ += seq::kShowCursor;
  shownVisible_ = true;
}

// The console's cursor in the colour of its cell's text, as the PC draws it:
// sent only when that changes, and never to the Linux console, which knows no
// OSC. The terminal's own cursor, as found (atStart), is left as it is.
void TerminalScreen::applyCursorColour() {
  if (traits_.linuxConsole || cursorShape() == CursorSetting::atStart) return;
  const int colour = cells().at(cursorRow(), cursorColumn()).attribute & 0x0F;
  if (shownCursorColour_ == colour) return;
  const std::uint32_t rgb = kStandardPalette[static_cast<std::size_t>(colour)];
  char spec[16];
  std::snprintf(spec, sizeof spec, "rgb:%02x/%02x/%02x", static_cast<unsigned>(rgb >> 16),
                static_cast<unsigned>((rgb >> 8) & 0xFF), static_cast<unsigned>(rgb & 0xFF));
  out_ += seq::kSetCursorColour;
  out_ += spec;
  out_ += seq::kOscEnd;
  shownCursorColour_ = colour;
  giveBack_.cursorColourSet();
}

void TerminalScreen::repaint() {
  // Everything the terminal shows may have changed: start from nothing known.
  out_.clear();
  shownAttribute_.reset();
  shownRow_ = 0;
  shownColumn_ = 0;
  shownVisible_.reset();
  shownShape_.reset();
  shownCursorColour_.reset();
  if (regionTop_ != 0 && regionBottom_ <= terminalRows_) {
    const int top = regionTop_;
    const int bottom = regionBottom_;
    regionTop_ = regionBottom_ = 0;
    setRegion(top, bottom);
  } else {
    if (regionTop_ != 0) out_ += seq::kResetScrollRegion;
    regionTop_ = regionBottom_ = 0;
  }
  for (int r = viewTop_; r < viewTop_ + shownRows(); ++r) drawRow(r);
  eraseOutside();
}

// The other threads' requests, and the band of rows to show; true when the
// terminal is to be repainted.
bool TerminalScreen::applyRequests() {
  const int rows = requestedRows_.exchange(0);
  const int columns = requestedColumns_.exchange(0);
  bool repaintNeeded = repaintRequested_.exchange(false);
  if (rows > 0 && columns > 0) {
    terminalRows_ = rows;
    terminalColumns_ = columns;
    repaintNeeded = true;
  }
  return chooseView() || repaintNeeded;
}

void TerminalScreen::requestResize(int rows, int columns) {
  requestedColumns_ = columns;
  requestedRows_ = rows;
}

void TerminalScreen::requestRepaint() {
  repaintRequested_ = true;
}

bool TerminalScreen::writeOut(std::string_view bytes) {
  // The descriptor is shared with the keyboard side, which may have made it
  // non-blocking: the write waits for room then.
  if (writeFully(fd_, bytes) == 0) return true;
  failed_ = true;
  return false;
}

void TerminalScreen::paint() {
  // Each change was drawn as it was made: the damage says nothing more.
  takeDamage();
  bool justFailed = false;
  {
    std::lock_guard lock(writeMutex_);
    if (closed_ || failed_ || suspended_) return;
    if (applyRequests()) repaint();
    applyCursor();
    if (out_.empty()) return;
    if (!drawn_) giveBack_.drawn();
    drawn_ = true;
    justFailed = !writeOut(out_);
    out_.clear();
  }
  if (justFailed && onWriteFailed_) onWriteFailed_();
}

// What gives the terminal back to the shell: the attributes and the scroll
// region reset, the cursor where the console left it, or at the start of the
// next row when that is not the start of one (so that the shell's prompt does
// not land on the program's last row), the cursor's shape and colour as
// found, and the cursor shown.
void TerminalScreen::handBack(std::string& out) const {
  out += seq::kResetAttributes;
  out += seq::kResetScrollRegion;
  const int row = terminalRowOf(cursorRow());
  const int column = terminalColumnOf(cursorColumn());
  if (row != 0 && column != 0) appendCsi(out, row, column, seq::kCursorPositionFinal);
  if (column != 1) out += seq::kNextRowStart;
  giveBack_.appendCursor(out);
}

void TerminalScreen::suspend() {
  std::lock_guard lock(writeMutex_);
  if (closed_ || suspended_) return;
  suspended_ = true;
  if (failed_ || !drawn_) return;
  std::string giveBack;
  handBack(giveBack);
  writeOut(giveBack);
}

void TerminalScreen::resume() {
  std::lock_guard lock(writeMutex_);
  suspended_ = false;
  repaintRequested_ = true;
}

void TerminalScreen::close() {
  std::lock_guard lock(writeMutex_);
  if (closed_) return;
  closed_ = true;
  if (failed_ || suspended_) return;
  if (!drawn_ && out_.empty()) return;  // the terminal is as it was found
  if (applyRequests()) repaint();
  // Whatever the console drew last, with the blinking text shown, then the
  // terminal handed back.
  showBlinkingText();
  handBack(out_);
  writeOut(out_);
  out_.clear();
}

}  // namespace vornellumbrik::platform
