// The terminal screen: shadow cells, the output buffer, and the escape
// sequences that keep the terminal showing what the shadow holds.
#include "platform/posix/terminal_screen.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <system_error>

#include "charset/code_page_866.h"
#include "platform/pc/standard_palette.h"
#include "platform/posix/terminal_sequences.h"
#include "platform/posix/write_fully.h"

namespace vornellumbrik::platform {
namespace {

namespace seq = sequences;
using Clock = std::chrono::steady_clock;

// The terminal's colour number (0-7: black, red, green, yellow, blue,
// magenta, cyan, white) of each PC colour number 0-7 (black, blue, green,
// cyan, red, magenta, brown, light grey).
constexpr std::array<int, 8> kAnsiOfPcColour{0, 4, 2, 6, 1, 5, 3, 7};

int clampTo(int value, int low, int high) { return std::max(low, std::min(value, high)); }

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

// The console's size on a terminal that must be large enough.
ConsoleSize sizeFitting(int terminalRows, int terminalColumns) {
  const std::optional<ConsoleSize> size = consoleSizeFor(terminalRows, terminalColumns);
  assert(size);
  return *size;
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

TerminalScreen::TerminalScreen(int fd, TerminalTraits traits, int terminalRows,
                               int terminalColumns, int cursorRow, int cursorColumn)
    : fd_(fd),
      traits_(traits),
      terminalRows_(terminalRows),
      terminalColumns_(terminalColumns),
      startRow_(cursorRow),
      startColumn_(cursorColumn),
      // The shadow starts as blanks: what the terminal shows before the
      // first use is not known, and not ours to repaint until we have drawn it.
      shadow_(sizeFitting(terminalRows, terminalColumns).columns,
              sizeFitting(terminalRows, terminalColumns).rows),
      shownRow_(cursorRow),
      shownColumn_(cursorColumn),
      shownVisible_(true),
      shownShape_(CursorSetting::atStart) {
  // A terminal that blinks SGR 5 text needs no blink of ours.
  if (!traits_.blinkAttribute) drawnBlink_.emplace(shadow_);
  cursorRow_ = clampTo(cursorRow, 1, rows());
  cursorColumn_ = clampTo(cursorColumn, 1, columns());
}

TerminalScreen::~TerminalScreen() { close(); }

ScreenInfo TerminalScreen::screenInfo() {
  ScreenInfo info;
  info.textMode = true;
  info.monochrome = false;
  info.switchable = false;
  info.columns = static_cast<std::uint8_t>(columns());
  info.rows = static_cast<std::uint8_t>(rows());
  info.cursorRow = static_cast<std::uint8_t>(clampTo(startRow_, 1, rows()));
  info.cursorColumn = static_cast<std::uint8_t>(clampTo(startColumn_, 1, columns()));
  return info;
}

void TerminalScreen::cellsChanged() {
  if (drawnBlink_) drawnBlink_->cellsChanged();
}

// --- output primitives ------------------------------------------------------

void TerminalScreen::moveTo(int row, int column) {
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
  // A terminal that cannot blink is never told to; the blink is drawn.
  if (!traits_.blinkAttribute) attribute &= static_cast<std::uint8_t>(~kBlinkBit);
  if (shownAttribute_ == attribute) return;

  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool blink = (attribute & kBlinkBit) != 0;
  const bool full = !shownAttribute_;
  const int oldForeground = full ? -1 : (*shownAttribute_ & 0x0F);
  const int oldBackground = full ? -1 : ((*shownAttribute_ >> 4) & 0x07);
  const bool oldBlink = !full && (*shownAttribute_ & kBlinkBit) != 0;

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
  if (blink && (full || !oldBlink)) add(std::to_string(seq::kSgrBlink));
  if (!blink && oldBlink) add(std::to_string(seq::kSgrNoBlink));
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
  if (row > terminalRows_ || column > terminalColumns_) return;
  const Cell cell = shadow_.at(row, column);
  moveTo(row, column);
  setAttribute(cell.attribute);
  const bool hidden = drawnBlink_ && drawnBlink_->hides(cell);
  char utf8[4];
  const std::size_t n = appendUtf8(hidden ? U' ' : unicodeFromCodePage866(cell.glyph), utf8, 0);
  out_.append(utf8, n);
  // After the terminal's last column the cursor waits to wrap: its position
  // is then best not relied on.
  shownColumn_ = column < terminalColumns_ ? column + 1 : 0;
  if (shownColumn_ == 0) shownRow_ = 0;
}

void TerminalScreen::drawRow(int row) {
  for (int c = 1; c <= columns(); ++c) drawCell(row, c);
}

// A terminal larger than the console shows the console in its top-left
// corner; what lies to the right of it and below it is not the console's and
// is blanked in the terminal's own colours, so that nothing left from before
// the run (a shell's lines) stands beside the screen.
void TerminalScreen::eraseOutside() {
  const bool wider = terminalColumns_ > columns();
  const bool taller = terminalRows_ > rows();
  if (!wider && !taller) return;
  out_ += seq::kResetAttributes;
  shownAttribute_.reset();
  if (wider) {
    for (int r = 1; r <= std::min(rows(), terminalRows_); ++r) {
      moveTo(r, columns() + 1);
      out_ += seq::kEraseToLineEnd;
    }
  }
  if (taller) {
    moveTo(rows() + 1, 1);
    out_ += seq::kEraseToScreenEnd;
  }
}

// --- TextScreen ---------------------------------------------------------------

void TerminalScreen::setTextMode(std::uint8_t columns, std::uint8_t rows, bool) {
  // The terminal's size is not ours to change: the mode only blanks the cells
  // of the given size, as far as they fit the terminal.
  const std::optional<ConsoleSize> fits = consoleSizeFor(terminalRows_, terminalColumns_);
  shadow_.reset(std::min(columns, fits ? fits->columns : columns),
                std::min(rows, fits ? fits->rows : rows));
  cellsChanged();
  fillRows(1, static_cast<std::uint8_t>(shadow_.rows()), 0x07);
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void TerminalScreen::writeCells(std::uint8_t row, std::uint8_t column,
                                std::span<const std::uint8_t> glyphs, std::uint8_t attribute) {
  const int written = shadow_.writeRun(row, column, glyphs, attribute);
  cellsChanged();
  for (int c = column; c < column + written; ++c) drawCell(row, c);
}

void TerminalScreen::moveCursor(std::uint8_t row, std::uint8_t column) {
  cursorRow_ = clampTo(row, 1, rows());
  cursorColumn_ = clampTo(column, 1, columns());
}

void TerminalScreen::setCursorShape(CursorSetting setting) {
  cursorHidden_ = setting == CursorSetting::hidden;
  if (!cursorHidden_) cursorSetting_ = setting;
}

void TerminalScreen::scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  assert(top >= 1 && top <= bottom && bottom <= rows());
  shadow_.scrollUp(top, bottom, attribute);
  cellsChanged();

  if (top > terminalRows_) return;
  if (bottom > terminalRows_ || top == bottom) {
    // The band does not fit the terminal as it is now: draw what does.
    for (int r = top; r <= std::min<int>(bottom, terminalRows_); ++r) drawRow(r);
    return;
  }
  setRegion(top, bottom);
  moveTo(bottom, 1);
  setAttribute(attribute);
  out_ += seq::kIndex;
  if (!traits_.backgroundColourErase) drawRow(bottom);
}

void TerminalScreen::fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) {
  assert(top >= 1 && top <= bottom && bottom <= rows());
  shadow_.fill(top, bottom, attribute);
  cellsChanged();
  const int width = std::min(columns(), terminalColumns_);
  for (int r = top; r <= std::min<int>(bottom, terminalRows_); ++r) {
    if (traits_.backgroundColourErase) {
      moveTo(r, 1);
      setAttribute(attribute);
      appendCsi(out_, width, seq::kEraseCharactersFinal);
    } else {
      drawRow(r);
    }
  }
  // A fill from the top row is a clear of the screen (or a mode switch).
  if (top == 1) eraseOutside();
}

void TerminalScreen::beep() { out_ += seq::kBell; }

// --- the cursor, the flush, the threads' requests ------------------------------

void TerminalScreen::applyCursor() {
  if (cursorHidden_) {
    if (shownVisible_ != false) out_ += seq::kHideCursor;
    shownVisible_ = false;
    return;
  }
  const int row = cursorRow_;
  const int column = cursorColumn_;
  if (row <= terminalRows_ && column <= terminalColumns_) moveTo(row, column);
  if (shownShape_ != cursorSetting_) {
    const bool linux = traits_.linuxConsole;
    switch (cursorSetting_) {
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
    shownShape_ = cursorSetting_;
  }
  if (shownVisible_ != true) out_ += seq::kShowCursor;
  shownVisible_ = true;
}

void TerminalScreen::repaint() {
  // Everything the terminal shows may have changed: start from nothing known.
  out_.clear();
  shownAttribute_.reset();
  shownRow_ = 0;
  shownColumn_ = 0;
  shownVisible_.reset();
  shownShape_.reset();
  if (regionTop_ != 0 && regionBottom_ <= terminalRows_) {
    const int top = regionTop_;
    const int bottom = regionBottom_;
    regionTop_ = regionBottom_ = 0;
    setRegion(top, bottom);
  } else {
    if (regionTop_ != 0) out_ += seq::kResetScrollRegion;
    regionTop_ = regionBottom_ = 0;
  }
  for (int r = 1; r <= std::min(rows(), terminalRows_); ++r) drawRow(r);
  eraseOutside();
}

void TerminalScreen::applyRequests() {
  const int rows = requestedRows_.exchange(0);
  const int columns = requestedColumns_.exchange(0);
  if (rows > 0 && columns > 0) {
    terminalRows_ = rows;
    terminalColumns_ = columns;
    repaintRequested_ = true;
  }
  if (repaintRequested_.exchange(false)) repaint();
}

void TerminalScreen::requestResize(int rows, int columns) {
  requestedColumns_ = columns;
  requestedRows_ = rows;
}

void TerminalScreen::requestRepaint() { repaintRequested_ = true; }

bool TerminalScreen::writeOut(std::string_view bytes) {
  // The descriptor is shared with the keyboard side, which may have made it
  // non-blocking: the write waits for room then.
  try {
    writeFully(fd_, bytes);
    return true;
  } catch (const std::system_error&) {
    failed_ = true;
    return false;
  }
}

void TerminalScreen::flush() {
  bool justFailed = false;
  {
    std::lock_guard lock(writeMutex_);
    if (closed_ || failed_ || suspended_) return;
    applyRequests();
    applyCursor();
    if (out_.empty()) return;
    justFailed = !writeOut(out_);
    out_.clear();
  }
  if (justFailed && onWriteFailed_) onWriteFailed_();
}

void TerminalScreen::suspend() {
  std::lock_guard lock(writeMutex_);
  if (closed_ || suspended_) return;
  suspended_ = true;
  if (failed_) return;
  std::string giveBack;
  giveBack += seq::kResetAttributes;
  giveBack += seq::kResetScrollRegion;
  appendCsi(giveBack, cursorRow_.load(), cursorColumn_.load(), seq::kCursorPositionFinal);
  giveBack += traits_.linuxConsole ? seq::kLinuxCursorDefault : seq::kCursorTerminalShape;
  giveBack += seq::kShowCursor;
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
  // Whatever the console drew last, then the terminal handed back. Only what
  // this run changed is put back.
  if (shownAttribute_) out_ += seq::kResetAttributes;
  if (regionTop_ != 0) {
    out_ += seq::kResetScrollRegion;
    shownRow_ = shownColumn_ = 0;
  }
  const int row = cursorRow_;
  const int column = cursorColumn_;
  if (row <= terminalRows_ && column <= terminalColumns_) moveTo(row, column);
  if (shownShape_ != CursorSetting::atStart) {
    out_ += traits_.linuxConsole ? seq::kLinuxCursorDefault : seq::kCursorTerminalShape;
  }
  if (shownVisible_ != true) out_ += seq::kShowCursor;
  if (!out_.empty()) writeOut(out_);
  out_.clear();
}

std::optional<Clock::time_point> TerminalScreen::deadline() {
  if (!drawnBlink_) return std::nullopt;
  return drawnBlink_->deadline();
}

void TerminalScreen::onDeadline() {
  if (!drawnBlink_) return;
  const bool turned = drawnBlink_->turn(terminalRows_, terminalColumns_,
                                        [this](int row, int column) { drawCell(row, column); });
  if (turned) flush();
}

}  // namespace vornellumbrik::platform
