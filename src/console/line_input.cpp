// The prompt-and-accept loop and the line editor: pending runs of typed
// characters, redraws from the marks, the editing keys, and the entry read
// from a redirected standard input.
#include "console/line_input.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "numeric/extended.h"
#include "numeric/number_scan.h"
#include "numeric/program_stop.h"

namespace vornellumbrik {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
// A zero byte of redirected input stands for this character in the entry.
constexpr std::uint8_t kZeroByteCharacter = 0xFE;
constexpr std::uint16_t kTabWidth = 8;

constexpr bool isWordCharacter(std::uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// The blanks an entry may carry around its number.
constexpr bool isEntryBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

constexpr KeyEvent characterEvent(std::uint8_t c) {
  return KeyEvent{KeyEvent::Kind::character, c, EditKey::enter, 0};
}
constexpr KeyEvent editEvent(EditKey k) {
  return KeyEvent{KeyEvent::Kind::edit, 0, k, 0};
}

// The console echoes as an editor's echo while the entry is edited, and
// prints normally again on every way out, a stop included.
class EditingEcho {
 public:
  explicit EditingEcho(Console& console) : console_(console) {
    console_.setEchoMode(Console::EchoMode::editing);
  }
  ~EditingEcho() { console_.setEchoMode(Console::EchoMode::normal); }
  EditingEcho(const EditingEcho&) = delete;
  EditingEcho& operator=(const EditingEcho&) = delete;

 private:
  Console& console_;
};

}  // namespace

LineInput::LineInput(Console& console, platform::Keyboard& keyboard,
                     platform::StandardStreams& streams, KeyWatcher& keyWatcher,
                     platform::Doorbell& doorbell)
    : console_(console),
      keyboard_(keyboard),
      streams_(streams),
      keyWatcher_(keyWatcher),
      doorbell_(doorbell) {}

float LineInput::inputNumber(Text prompt, bool showQuestionMark) {
  for (;;) {
    console_.writeText(prompt);
    if (showQuestionMark) {
      console_.putChar('?');
      console_.putChar(' ');
    }
    const std::string_view entry = readEntryLine();
    console_.newLine();
    // The line break went to the redirected output; the screen, where the
    // entry was echoed, moves on too.
    if (!console_.outputIsConsole() && console_.inputIsConsole()) console_.newLineOnScreen();

    std::uint8_t error = 0;
    std::optional<float> value;
    try {
      value = accept(entry);
    } catch (const ProgramStop& stop) {
      const bool asksAgain = stop.reason.kind == StopKind::fatalError &&
                             (stop.reason.error == kOverflow || stop.reason.error == kTypeMismatch);
      if (!asksAgain) throw;
      error = stop.reason.error;
    }
    if (value) return *value;
    if (error != 0) {
      console_.newLine();
      console_.writeText(errorText(error));
    }
    console_.newLine();
    console_.writeText("Redo from start");
    console_.newLine();
  }
}

// The acceptance: one number, an optional type suffix, blanks around it, and
// nothing else. Overflow and a suffix the number does not satisfy are raised
// as errors 6 and 13 (inputNumber takes them); anything else that is not one
// number gives nothing.
std::optional<float> LineInput::accept(std::string_view entry) const {
  const std::size_t n = entry.size();
  auto blankAt = [&](std::size_t k) { return k < n && isEntryBlank(entry[k]); };
  std::size_t at = 0;
  while (blankAt(at)) ++at;

  const ScanResult scan = scanNumber(entry, at);
  at = scan.stop;
  if (at < n) {
    switch (entry[at]) {
      case '!':
      case '#':
        ++at;
        break;
      case '%':
        if (!scan.whole16) raiseFatal(kTypeMismatch);
        ++at;
        break;
      case '&':
        if (!scan.whole32) raiseFatal(kTypeMismatch);
        ++at;
        break;
      default:
        break;
    }
  }
  if (scan.tooLarge) raiseFatal(kOverflow);

  // To single precision, nearest with ties to even, as every stored value.
  const ExtendedOps& ops = activeExtendedOps();
  ExtendedFlags flags = 0;
  const Extended wide = ops.fromDouble(scan.value, flags);
  flags = 0;
  const float single = ops.toSingle(wide, flags);
  if ((flags & kFlagOverflow) != 0) raiseFatal(kOverflow);

  while (blankAt(at)) ++at;
  if (at != n) return std::nullopt;
  return single;
}

std::string_view LineInput::readEntryLine() {
  entry_ = EntryLine{};
  const EditingEcho echo(console_);
  rightEdge();
  const bool fromKeyboard = console_.inputIsConsole();
  while (!entry_.finished) {
    // Typed-ahead characters are echoed as one run once the keyboard is idle.
    if (fromKeyboard && !keyboard_.keyWaiting()) putPending();
    const std::optional<KeyEvent> event = nextEvent();
    if (!event) continue;
    switch (event->kind) {
      case KeyEvent::Kind::character:
        addPending(event->character);
        break;
      case KeyEvent::Kind::functionKey:
        putPending();
        break;
      case KeyEvent::Kind::refused:
        putPending();
        console_.beep();
        break;
      case KeyEvent::Kind::edit:
        putPending();
        carryOut(event->edit);
        break;
    }
  }
  return entry_.view();
}

platform::KeyPress LineInput::waitForKey() {
  for (;;) {
    keyWatcher_.checkKeyEvents();
    if (keyboard_.keyWaiting()) return keyboard_.readKey();
    doorbell_.wait();
  }
}

// The next key press as an event: from the keyboard, with the cursor shown
// while it waits, or one byte of a redirected standard input.
std::optional<KeyEvent> LineInput::nextEvent() {
  if (console_.inputIsConsole()) {
    console_.showCursor(entry_.insertMode ? CursorShape::insert : CursorShape::normal);
    const platform::KeyPress key = waitForKey();
    console_.hideCursor();
    return decodeKey(key);
  }
  for (;;) {
    keyWatcher_.checkKeyEvents();
    const platform::InputByte in = streams_.readInputByte();
    if (in.status == platform::InputStatus::interrupted) continue;
    if (in.status == platform::InputStatus::endOfInput) {
      putPending();
      moveToEnd();
      raiseFatal(kInputPastEndOfFile);
    }
    const std::uint8_t b = in.value;
    const bool afterCarriageReturn = afterCarriageReturn_;
    afterCarriageReturn_ = b == kCarriageReturn;
    // A text file's line ends: CR LF, LF alone and CR alone each end a line.
    if (b == kLineFeed) {
      if (afterCarriageReturn) continue;
      return editEvent(EditKey::enter);
    }
    if (b == 0) return characterEvent(kZeroByteCharacter);
    if (b < 0x20) return decodeKey(platform::KeyPress{b, 0});
    return characterEvent(b);
  }
}

void LineInput::carryOut(EditKey key) {
  EntryLine& e = entry_;
  switch (key) {
    case EditKey::enter:
      e.insertMode = false;
      finishEntry();
      return;
    case EditKey::breakKey:
      e.insertMode = false;
      moveToEnd();
      breakStop();
    case EditKey::backspace:
      if (e.cursor > 0) {
        takeMarks();
        --e.cursor;
        removeAt(e.cursor);
        e.markFrom = e.cursor;
        redraw();
      } else if (e.length > 0) {
        takeMarks();
        removeAt(0);
        redraw();
      }
      return;
    case EditKey::deleteKey:
      if (e.cursor < e.length) {
        takeMarks();
        removeAt(e.cursor);
        redraw();
      }
      return;
    case EditKey::eraseToEnd:
      e.insertMode = false;
      takeMarks();
      e.length = e.cursor;
      e.text[e.length] = 0;
      redraw();
      return;
    case EditKey::eraseEntry:
      e.insertMode = false;
      takeMarks();
      e.markFrom = 0;
      e.length = 0;
      e.cursor = 0;
      e.text[0] = 0;
      redraw();
      return;
    case EditKey::home:
      e.insertMode = false;
      takeMarks();
      e.cursor = 0;
      redraw();
      return;
    case EditKey::end:
      e.insertMode = false;
      moveToEnd();
      return;
    case EditKey::left:
      e.insertMode = false;
      stepLeft();
      return;
    case EditKey::right:
      e.insertMode = false;
      if (e.cursor < e.length) {
        stepRight();
      } else {
        addPending(kBlank);  // as if the space bar had been pressed
      }
      return;
    case EditKey::wordLeft:
      e.insertMode = false;
      while (e.cursor > 0 && !isWordCharacter(e.text[e.cursor - 1u])) stepLeft();
      while (e.cursor > 0 && isWordCharacter(e.text[e.cursor - 1u])) stepLeft();
      return;
    case EditKey::wordRight:
      e.insertMode = false;
      while (e.cursor < e.length && isWordCharacter(e.text[e.cursor])) stepRight();
      while (e.cursor < e.length && !isWordCharacter(e.text[e.cursor])) stepRight();
      return;
    case EditKey::tab: {
      // Tab stops count from the entry's first character.
      static constexpr std::uint8_t kBlanks[kTabWidth] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
      putRun(kBlanks, static_cast<std::uint16_t>(kTabWidth - e.cursor % kTabWidth));
      return;
    }
    case EditKey::insertToggle:
      e.insertMode = !e.insertMode;
      return;
    case EditKey::lineFeed:
      e.insertMode = false;
      return;
    case EditKey::keyLineToggle:
      console_.toggleKeyLine();
      return;
  }
}

void LineInput::addPending(std::uint8_t character) {
  if (entry_.pendingCount == entry_.pending.size()) putPending();
  entry_.pending[entry_.pendingCount++] = character;
}

void LineInput::putPending() {
  if (entry_.pendingCount == 0) return;
  const std::uint16_t n = entry_.pendingCount;
  entry_.pendingCount = 0;
  putRun(entry_.pending.data(), n);
}

// Puts a run of 1 to 16 characters at the cursor, inserted or replacing by the
// mode. A run that does not fit into the 255 places is refused whole, with one
// beep, and the entry stays as it was: keeping only its first characters would
// quietly make a different number of a pasted one.
void LineInput::putRun(const std::uint8_t* characters, std::uint16_t n) {
  EntryLine& e = entry_;
  takeMarks();
  const std::uint16_t room = e.insertMode
                                 ? static_cast<std::uint16_t>(EntryLine::kCapacity - e.length)
                                 : static_cast<std::uint16_t>(EntryLine::kCapacity - e.cursor);
  if (n > room) {
    console_.beep();
    return;
  }
  if (e.insertMode) {
    std::memmove(&e.text[e.cursor + n], &e.text[e.cursor], e.length - e.cursor);
    e.length = static_cast<std::uint16_t>(e.length + n);
  } else {
    e.length = std::max(e.length, static_cast<std::uint16_t>(e.cursor + n));
  }
  std::memcpy(&e.text[e.cursor], characters, n);
  e.cursor = static_cast<std::uint16_t>(e.cursor + n);
  e.text[e.length] = 0;
  redraw();
}

void LineInput::takeMarks() {
  entry_.markCursor = entry_.cursor;
  entry_.markFrom = entry_.cursor;
  entry_.markLength = entry_.length;
}

void LineInput::removeAt(std::uint16_t index) {
  EntryLine& e = entry_;
  assert(index < e.length);
  std::memmove(&e.text[index], &e.text[index + 1u], e.length - index - 1u);
  --e.length;
  e.text[e.length] = 0;
}

void LineInput::rewriteToEnd() {
  const EntryLine& e = entry_;
  console_.writeText(std::string_view(reinterpret_cast<const char*>(e.text.data()) + e.markFrom,
                                      e.length - e.markFrom));
}

// Shows a change: back to the first changed cell, the text from there to the
// end, blanks over a tail that went away, and back to the cursor.
void LineInput::redraw() {
  const EntryLine& e = entry_;
  assert(e.markCursor >= e.markFrom);
  stepBack(e.markCursor - e.markFrom);
  rewriteToEnd();
  if (e.markLength > e.length) {
    const int gone = e.markLength - e.length;
    console_.writeText(std::string(static_cast<std::size_t>(gone), ' '));
    stepBack(gone);
  }
  const int back = e.length - e.cursor;
  if (back == 0) {
    rightEdge();
  } else {
    stepBack(back);
  }
}

// Moves the console cursor back cell by cell without writing: over the start
// of a row to the end of the one above, and from a full row onto its last cell.
void LineInput::stepBack(int cells) {
  if (bothRedirected()) return;
  const std::uint8_t w = console_.columns();
  std::uint8_t row = console_.cursorRow();
  std::uint8_t column = console_.cursorColumn();
  for (int k = 0; k < cells; ++k) {
    if (column > w) {
      column = w;
    } else if (column > 1) {
      --column;
    } else if (row > 1) {
      --row;
      column = w;
    }
  }
  console_.setCursor(row, column);
}

// The visible cursor never stays beyond the right edge: on a full row the
// character under the cursor (or a blank) is written once more at the start
// of the next row, and the cursor steps back onto it.
void LineInput::rightEdge() {
  if (console_.cursorColumn() != console_.columns() + 1) return;
  const EntryLine& e = entry_;
  console_.putChar(e.cursor < e.length ? e.text[e.cursor] : kBlank);
  stepBack(1);
}

void LineInput::stepLeft() {
  if (entry_.cursor == 0) return;
  stepBack(1);
  --entry_.cursor;
}

void LineInput::stepRight() {
  EntryLine& e = entry_;
  if (e.cursor >= e.length) return;
  console_.putChar(e.text[e.cursor]);
  ++e.cursor;
  rightEdge();
}

void LineInput::moveToEnd() {
  takeMarks();
  entry_.cursor = entry_.length;
  redraw();
}

// Enter: the whole entry is taken wherever the cursor stands. The text from
// the cursor on is written again, which the screen does not show; when the
// entry must also reach a redirected output or the printer, it is written
// from its first character, once, to them.
void LineInput::finishEntry() {
  EntryLine& e = entry_;
  const std::uint8_t row = console_.cursorRow();
  const std::uint8_t column = console_.cursorColumn();
  const bool whole = !console_.outputIsConsole() || console_.printerEcho();
  if (whole) {
    stepBack(e.cursor);
    e.cursor = 0;
  }
  takeMarks();
  e.cursor = e.length;
  if (whole) console_.setEchoMode(Console::EchoMode::entry);
  rewriteToEnd();
  console_.setEchoMode(Console::EchoMode::editing);
  rightEdge();
  console_.setCursor(row, column);
  e.finished = true;
}

bool LineInput::bothRedirected() const {
  return !console_.inputIsConsole() && !console_.outputIsConsole();
}

}  // namespace vornellumbrik
