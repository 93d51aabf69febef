// The console: screen state, the control bytes, wrapping and scrolling in the
// text window, print items and zones, the key line, and the redirected output.
#include "console/console.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string>

#include "numeric/number_format.h"
#include "numeric/program_stop.h"

namespace vornellumbrik {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr int kZoneWidth = 14;
constexpr int kTabWidth = 8;
// At this width an 80-column key line has room for ten labels and a 40-column one for five.
constexpr int kKeyLabelWidth = 8;
// An item this long never fits, whatever the width.
constexpr std::size_t kLongestFittingItem = 255;

// Control bytes that show as their glyphs, like printable bytes.
constexpr bool showsAsGlyph(std::uint8_t b) {
  // Excludes 07h, 09h-0Dh and 1Ch-1Fh, the bytes putOnScreen or putChar acts on. writeText uses
  // this test to decide what may go into a block write, so a byte given a control action there
  // must be excluded here too.
  return b >= 0x20 || b <= 0x06 || b == 0x08 || (b >= 0x0E && b <= 0x1B);
}

constexpr bool standardRows(std::uint8_t rows) {
  return rows == 25 || rows == 43 || rows == 50;
}

}  // namespace

Console::Console(platform::TextScreen& screen, platform::StandardStreams& streams,
                 platform::Printer& printer, BeepGate& beepGate)
    : screen_(screen), streams_(streams), printer_(printer), beepGate_(beepGate) {}

// Only reads the display and plans for it: the mode switch and the one-row scroll are noted in
// flags that firstUse carries out, so a run that never touches the screen leaves it as it was.
void Console::startConsole() {
  outputIsConsole_ = streams_.outputIsConsole();
  inputIsConsole_ = streams_.inputIsConsole();
  const platform::ScreenInfo info = screen_.screenInfo();
  startInfo_ = info;

  // Any width but 40 is treated as 80. A 132-column screen therefore fails the comparison with
  // info.columns below and is switched at first use.
  columns_ = info.columns == 40 ? 40 : 80;
  monochrome_ = info.monochrome;
  if (standardRows(info.rows)) {
    rows_ = info.rows;
  } else if (!info.switchable && info.rows >= 10 && info.rows < 25) {
    // A terminal window lends all its rows; the key line goes on its last one.
    rows_ = info.rows;
  } else {
    rows_ = 25;
  }
  windowTop_ = 1;
  // The bottom row stays outside the window, so scrolling cannot move the key line. With 25 rows
  // the window is rows 1 to 24.
  windowBottom_ = static_cast<std::uint8_t>(rows_ - 1);

  switchAtFirstUse_ = !info.textMode || info.columns != columns_ || info.rows != rows_;
  scrollAtFirstUse_ = false;
  if (switchAtFirstUse_) {
    cursorRow_ = 1;
    cursorColumn_ = 1;
  } else {
    cursorRow_ = std::clamp<std::uint8_t>(info.cursorRow, 1, rows_);
    cursorColumn_ = std::clamp<std::uint8_t>(info.cursorColumn, 1, columns_);
    if (cursorRow_ == rows_) {
      // Printing never happens on the key line: start one row up, and make
      // room there by scrolling the window once.
      cursorRow_ = windowBottom_;
      scrollAtFirstUse_ = true;
    }
  }
  foreground_ = 7;
  background_ = 0;
  attribute_ = 0x07;
  outputColumn_ = 1;
}

// Runs its body once, before the first visible change. The mode switch comes first because the
// rows, the palette and the cursor shape that follow apply to the new screen. modeSwitched_ tells
// endConsole to switch back.
void Console::firstUse() {
  if (used_) return;
  used_ = true;
  if (switchAtFirstUse_) {
    screen_.setTextMode(columns_, rows_, monochrome_);
    modeSwitched_ = true;
  }
  if (scrollAtFirstUse_) screen_.scrollRowsUp(windowTop_, windowBottom_, attribute_);
  screen_.loadStandardPalette();
  screen_.setCursorShape(platform::CursorSetting::hidden);
  cursorVisible_ = false;
}

// Called before cells are written. The shape is sent only if the cursor is showing, so long runs
// of output do not repeat the call.
void Console::concealCursor() {
  firstUse();
  if (cursorVisible_) {
    screen_.setCursorShape(platform::CursorSetting::hidden);
    cursorVisible_ = false;
  }
}

// If the screen was never used, nothing but the flush happens. Otherwise the starting mode is set
// again when firstUse switched it or when the screen now differs from startInfo_.
void Console::endConsole() {
  if (used_) {
    bool switchedBack = false;
    const platform::ScreenInfo now = screen_.screenInfo();
    const bool changed = now.textMode != startInfo_.textMode || now.columns != startInfo_.columns ||
                         now.rows != startInfo_.rows || now.monochrome != startInfo_.monochrome;
    if (modeSwitched_ || changed) {
      screen_.setTextMode(startInfo_.columns, startInfo_.rows, startInfo_.monochrome);
      switchedBack = true;
    }
    screen_.loadStandardPalette();
    if (keyLineOn_) {
      // Cleared before the redraw, because redrawKeyLine then writes blanks over the labels. After
      // a switch back the redraw is skipped, since rows_ and columns_ describe the console's
      // layout, not the restored screen.
      keyLineOn_ = false;
      if (!switchedBack) redrawKeyLine();
    }
    if (switchedBack) {
      screen_.moveCursor(1, 1);
    } else {
      // The column may be one past the edge after a full row (81 of 80), so it is limited to the
      // last cell.
      screen_.moveCursor(cursorRow_, std::min(cursorColumn_, columns_));
    }
    screen_.setCursorShape(platform::CursorSetting::atStart);
    cursorVisible_ = true;
  }
  screen_.flush();
}

// The key line is redrawn as well so that it takes the current attribute. It lies outside the
// window and the fill does not reach it.
void Console::blankWindow() {
  screen_.fillRows(windowTop_, windowBottom_, attribute_);
  redrawKeyLine();
  cursorRow_ = windowTop_;
  cursorColumn_ = 1;
}

void Console::clearScreen() {
  concealCursor();
  blankWindow();
}

void Console::setColor(std::optional<int> foreground, std::optional<int> background,
                       std::optional<int> border) {
  // A value that was not given passes; a given one must lie in 0 to the limit. The check stands
  // before firstUse and the assignments, so bad arguments are caught before the screen or the
  // colours change.
  auto within = [](std::optional<int> v, int most) { return !v || (*v >= 0 && *v <= most); };
  if ((!foreground && !background && !border) || !within(foreground, 31) ||
      !within(background, 15) || !within(border, 15)) {
    raiseFatal(kIllegalFunctionCall);
  }
  firstUse();
  if (foreground) foreground_ = static_cast<std::uint8_t>(*foreground);
  if (background) background_ = static_cast<std::uint8_t>(*background);
  // Foreground 16-31 is colour 0-15 with the blink bit, and the background keeps its low three
  // bits. Foreground 20 on background 9 gives 4 + 16 + 80h = 94h.
  attribute_ = static_cast<std::uint8_t>((foreground_ % 16) + 16 * (background_ % 8) +
                                         (foreground_ >= 16 ? 0x80 : 0));
  // The border is never given a colour here; it stays black from the palette load.
}

// Computed from the echo mode and the two stream flags on each call, so a changed mode takes
// effect with the next byte. In normal mode the printer echo needs a console output; in entry mode
// it works with a redirected one too.
Console::Route Console::route() const {
  switch (echoMode_) {
    case EchoMode::normal:
      return {outputIsConsole_, !outputIsConsole_, outputIsConsole_ && printerEcho_};
    case EchoMode::editing:
      return {outputIsConsole_ || inputIsConsole_, false, false};
    case EchoMode::entry:
      return {outputIsConsole_, !outputIsConsole_, printerEcho_};
  }
  return {};
}

// A carriage return gets a line feed added, so a new line advances the paper; other bytes go out
// alone.
void Console::echoToPrinter(std::uint8_t byte) {
  std::array<std::uint8_t, 2> bytes{byte, 0x0A};
  const std::size_t n = byte == 0x0D ? 2 : 1;
  if (!printer_.writePrinter(std::span<const std::uint8_t>(bytes.data(), n))) {
    raiseFatal(kDeviceIoError);
  }
}

void Console::putToOutput(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return;
    case 0x0A:
    case 0x0D: {
      // CR and LF each become a full CR LF, so a CR followed by an LF sent through here gives two
      // line ends.
      static constexpr std::uint8_t kCrLf[] = {0x0D, 0x0A};
      streams_.writeOutput(kCrLf);
      outputColumn_ = 1;
      return;
    }
    case 0x0B:
    case 0x0C:
      outputColumn_ = 1;
      break;
    case 0x09:
      // Written as it is; the counted column stays, as the DOS console left it.
      break;
    default:
      // Stops at FFFFh instead of wrapping to 0, which would make itemColumn negative.
      if (outputColumn_ < 0xFFFF) ++outputColumn_;
      break;
  }
  streams_.writeOutput(std::span<const std::uint8_t>(&byte, 1));
}

void Console::putGlyph(std::uint8_t byte) {
  // The wrap is put off until another glyph arrives. Eighty glyphs leave the column at 81 on the
  // same row, and a new line after them moves down one row, not two.
  if (cursorColumn_ > columns_) screenNewLine();
  screen_.writeCells(cursorRow_, cursorColumn_, std::span<const std::uint8_t>(&byte, 1),
                     attribute_);
  ++cursorColumn_;
}

void Console::screenNewLine() {
  cursorColumn_ = 1;
  // The test is >= because setCursor may have put the cursor below the window; it then comes back
  // to the window's last row.
  if (cursorRow_ >= windowBottom_) {
    screen_.scrollRowsUp(windowTop_, windowBottom_, attribute_);
    cursorRow_ = windowBottom_;
  } else {
    ++cursorRow_;
  }
}

void Console::putOnScreen(std::uint8_t byte) {
  // Outside the window the cursor keys still move along the row but do not change rows.
  const bool inWindow = cursorRow_ >= windowTop_ && cursorRow_ <= windowBottom_;
  switch (byte) {
    case 0x07:
      beep();
      return;
    case 0x09:
      // Handled blank by blank in putChar (each blank may wrap and is echoed).
      return;
    case 0x0A:
    case 0x0D:
      screenNewLine();
      return;
    case 0x0B:
      cursorRow_ = windowTop_;
      cursorColumn_ = 1;
      return;
    case 0x0C:
      blankWindow();
      return;
    case 0x1C:
      // At the last column, or one past it, the cursor goes to column 1 of the next row; on the
      // window's last row it stays, without scrolling.
      if (cursorColumn_ < columns_) {
        ++cursorColumn_;
      } else if (inWindow && cursorRow_ != windowBottom_) {
        ++cursorRow_;
        cursorColumn_ = 1;
      }
      return;
    case 0x1D:
      if (cursorColumn_ > columns_) {
        cursorColumn_ = columns_;  // from the full-row position onto its last cell
      } else if (cursorColumn_ > 1) {
        --cursorColumn_;
      } else if (inWindow && cursorRow_ != windowTop_) {
        --cursorRow_;
        cursorColumn_ = columns_;
      }
      return;
    case 0x1E:
      if (inWindow && cursorRow_ != windowTop_) --cursorRow_;
      return;
    case 0x1F:
      if (inWindow && cursorRow_ != windowBottom_) ++cursorRow_;
      return;
    default:
      putGlyph(byte);
      return;
  }
}

void Console::putChar(std::uint8_t byte) {
  const Route r = route();
  if (r.screen) concealCursor();
  if (byte == 0x09) {
    // Blanks up to the next tab stop, at least one; on the screen each one is
    // a printable character, so the wrap applies.
    if (r.output) putToOutput(byte);
    if (r.screen) {
      // The test comes after the blank, so a tab at a stop moves a whole eight columns: from
      // column 1 to 9. From column 73 it ends at 81, the full-row position.
      do {
        putGlyph(kBlank);
        if (r.printer) echoToPrinter(kBlank);
      } while ((cursorColumn_ - 1) % kTabWidth != 0);
    } else if (r.printer) {
      // With no screen there is no cursor column to count from, so the printer gets a single
      // blank.
      echoToPrinter(kBlank);
    }
    return;
  }
  if (r.output) putToOutput(byte);
  if (r.screen) putOnScreen(byte);
  if (r.printer) echoToPrinter(byte);
}

void Console::newLine() {
  putChar(0x0D);
}

// Goes past route() and putChar, so neither the redirected output nor the printer gets this line
// break.
void Console::newLineOnScreen() {
  concealCursor();
  screenNewLine();
}

void Console::writeText(Text text) {
  const Route r = route();
  // A block write reaches the screen alone, so it is used only when no other destination needs the
  // bytes one by one.
  const bool cellsOnly = r.screen && !r.output && !r.printer;
  std::size_t i = 0;
  while (i < text.size()) {
    if (cellsOnly && cursorColumn_ <= columns_) {
      // The run of glyphs that still fits on this row: one block write.
      const std::size_t room = static_cast<std::size_t>(columns_ - cursorColumn_ + 1);
      std::size_t n = 0;
      while (n < room && i + n < text.size() &&
             showsAsGlyph(static_cast<std::uint8_t>(text[i + n]))) {
        ++n;
      }
      if (n > 0) {
        concealCursor();
        screen_.writeCells(cursorRow_, cursorColumn_,
                           std::span<const std::uint8_t>(
                               reinterpret_cast<const std::uint8_t*>(text.data() + i), n),
                           attribute_);
        cursorColumn_ = static_cast<std::uint8_t>(cursorColumn_ + n);
        i += n;
        continue;
      }
    }
    putChar(static_cast<std::uint8_t>(text[i]));
    ++i;
  }
}

int Console::itemColumn() const {
  // The printed column counted from 0: on the screen W when the line is full.
  return route().output ? outputColumn_ - 1 : cursorColumn_ - 1;
}

// At printed column 69 of 80, eleven characters fit and twelve start a new line. At column 0 no
// line is added, and a longer item simply wraps. The result tells whether it fitted before any new
// line.
bool Console::fitItem(std::size_t length) {
  const int c = itemColumn();
  const bool fits = length <= kLongestFittingItem && static_cast<int>(length) <= columns_ - c;
  if (!fits && c > 0) newLine();
  return fits;
}

void Console::printText(Text text, ItemEnd end) {
  fitItem(text.size());
  writeText(text);
  switch (end) {
    case ItemEnd::endLine:
      newLine();
      break;
    case ItemEnd::stay:
      break;
    case ItemEnd::nextZone: {
      // Zones start every 14 columns; a zone too near the right edge sends
      // the next item to a new line instead.
      const int s = kZoneWidth - itemColumn() % kZoneWidth;
      if (fitItem(static_cast<std::size_t>(s + kZoneWidth))) {
        for (int k = 0; k < s; ++k) putChar(kBlank);
      }
      break;
    }
  }
}

void Console::printNumber(float value, ItemEnd end) {
  const NumberText t = formatNumber(value);
  std::string item(t.view());
  // Added before printing so that the blank counts in the fit test.
  item += ' ';
  printText(item, end);
}

void Console::redrawKeyLine() {
  // Only cells are written: the cursor stays where it is, and the printer
  // never sees the key line.
  std::array<std::uint8_t, 80> cells{};
  cells.fill(kBlank);
  if (keyLineOn_) {
    // Labels start at cells 0, 8, 16 and so on. The array's 80 cells are enough because
    // startConsole sets columns_ to 40 or 80.
    for (int k = 0; k < columns_ / kKeyLabelWidth; ++k) {
      const std::string label = std::to_string(k + 1);
      std::copy(label.begin(), label.end(), cells.begin() + k * kKeyLabelWidth);
    }
  }
  screen_.writeCells(rows_, 1, std::span<const std::uint8_t>(cells.data(), columns_), attribute_);
}

void Console::showCursor(CursorShape shape) {
  firstUse();
  screen_.moveCursor(cursorRow_, std::min(cursorColumn_, columns_));
  screen_.setCursorShape(shape == CursorShape::insert ? platform::CursorSetting::insert
                                                      : platform::CursorSetting::normal);
  cursorVisible_ = true;
}

void Console::hideCursor() {
  // Hiding the cursor must not itself cause first use, which could switch the mode.
  if (!used_) return;
  if (cursorVisible_) {
    screen_.setCursorShape(platform::CursorSetting::hidden);
    cursorVisible_ = false;
  }
}

void Console::toggleKeyLine() {
  concealCursor();
  keyLineOn_ = !keyLineOn_;
  redrawKeyLine();
}

void Console::beep() {
  beepGate_.waitForSilence();
  screen_.beep();
}

// Ignores the echo mode and the printer echo. On the screen, bytes other than CR and LF are shown
// as glyphs, even those putChar would act on.
void Console::writeStandardOutput(Text bytes) {
  if (!outputIsConsole_) {
    streams_.writeOutput({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    for (char ch : bytes) {
      const auto b = static_cast<std::uint8_t>(ch);
      outputColumn_ = (b == 0x0A || b == 0x0D) ? 1 : static_cast<std::uint16_t>(outputColumn_ + 1);
    }
    return;
  }
  concealCursor();
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == 0x0D) {
      cursorColumn_ = 1;
    } else if (b == 0x0A) {
      // screenNewLine resets the column to 1, so it is saved and put back: LF alone moves straight
      // down.
      const std::uint8_t column = cursorColumn_;
      screenNewLine();
      cursorColumn_ = column;
    } else {
      putGlyph(b);
    }
  }
}

// Stores the position unchecked and leaves the visible cursor where it is until showCursor. The
// caller must keep both values 1-based and on the screen.
void Console::setCursor(std::uint8_t row, std::uint8_t column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Console::togglePrinterEcho() {
  printerEcho_ = !printerEcho_;
  // Turning the echo off ends the print job, so what was echoed until then forms one job.
  if (!printerEcho_) printer_.finishJob();
}

}  // namespace vornellumbrik
