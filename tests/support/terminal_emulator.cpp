// libvterm's screen, its answers to queries taken from its output callback,
// and the keyboard protocol read from the raw bytes (libvterm does not pass
// every CSI u form on).
#include "support/terminal_emulator.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "charset/code_page_866.h"
#include "platform/pc/standard_palette.h"

namespace vornellumbrik::test {
namespace {

// Runs a program's terminal output through libvterm and reads cells, pen and cursor back in the
// tests' own terms. feed also scans the bytes itself, so that keyboard protocol sequences and OSC
// 12 or 112 are acted on at their place in the stream. Replies from libvterm come through the
// output callback into the same answers_ buffer, which takeAnswers empties. Cursor looks and bells
// are noted by screen callbacks, while cells, pen and cursor position are asked of libvterm at
// each call. Positions count from 1 here and from 0 in libvterm, so they are converted at that
// border.
void appendUtf8To(std::string& out, char32_t c) {
  char buffer[4];
  const std::size_t n = appendUtf8(c, buffer, 0);
  out.append(buffer, n);
}

// The default test must come first: libvterm marks a default colour with a flag beside its indexed
// or RGB kind, so the later tests would report it as an ordinary colour.
int colourIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  // Packed as 0xRRGGBB to compare with the palette: red 0xAA, green 0x55, blue 0 gives 0xAA5500.
  const std::uint32_t rgb =
      (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
  for (std::size_t i = 0; i < platform::kStandardPalette.size(); ++i) {
    if (platform::kStandardPalette[i] == rgb) return static_cast<int>(i);
  }
  return -2;
}

// The terminal's colour order against the PC's: red before blue.
constexpr std::array<int, 8> kPcOfTerminal{0, 4, 2, 6, 1, 5, 3, 7};

// Only palette indices are reordered. An RGB match is returned as it is, because its place in
// kStandardPalette already counts as the PC number.
int pcColourOf(const VTermColor& c, bool foreground) {
  if (VTERM_COLOR_IS_INDEXED(&c) &&
      !(foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))) {
    const int i = c.indexed.idx;
    // The low three bits choose the hue and 8 is the bright half: index 9 gives kPcOfTerminal[1] =
    // 4, plus 8, so 12. Indices from 16 on are turned away first, or 17 would pass for a bright 1.
    return i < 16 ? kPcOfTerminal[static_cast<std::size_t>(i % 8)] + (i >= 8 ? 8 : 0) : -3;
  }
  return colourIndex(c, foreground);  // the default, or the standard palette's RGB
}

}  // namespace

// Static functions, since libvterm takes plain C function pointers; user is the emulator
// registered in the constructor. The struct is a friend so that it can write the private fields.
struct TerminalEmulatorCallbacks {
  static void output(const char* s, std::size_t len, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    if (self->options_.answerQueries) self->answers_.append(s, len);
  }
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<TerminalEmulator*>(user);
    switch (prop) {
      // clang-format off
      case VTERM_PROP_CURSORVISIBLE: self->visible_ = value->boolean != 0; break;
      case VTERM_PROP_CURSORBLINK: self->blinking_ = value->boolean != 0; break;
      // clang-format on
      case VTERM_PROP_CURSORSHAPE:
        // Any shape number other than underline or left bar counts as a block.
        self->look_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorLook::underline
                      : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorLook::bar
                                                                         : CursorLook::block;
        break;
      default:
        break;
    }
    // A nonzero result tells libvterm that the property was accepted, also for those ignored
    // above.
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<TerminalEmulator*>(user)->bells_;
    return 1;
  }
};

namespace {

// The entries are positional and must follow the field order of VTermScreenCallbacks. libvterm
// keeps the pointer it is given, so the table must outlive each emulator; at namespace scope it
// does.
const VTermScreenCallbacks kScreenCallbacks{
    nullptr,                                  // damage
    nullptr,                                  // moverect
    nullptr,                                  // movecursor
    &TerminalEmulatorCallbacks::setTermProp,  // settermprop
    &TerminalEmulatorCallbacks::bell,         // bell
    nullptr,                                  // resize
    nullptr,                                  // sb_pushline
    nullptr,                                  // sb_popline
};

}  // namespace

TerminalEmulator::TerminalEmulator(int rows, int columns, EmulatorOptions options)
    : options_(options), rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  // libvterm holds this pointer from here on, so the object must stay at its address; the deleted
  // copy operations see to that.
  vterm_output_set_callback(vt_, &TerminalEmulatorCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Without this libvterm has no second buffer, and a program's switch to the alternate screen
  // would not take effect.
  vterm_screen_enable_altscreen(screen_, 1);
  // The reset follows the registration of the callbacks, so that the cursor properties it sets
  // reach visible_, blinking_ and look_.
  vterm_screen_reset(screen_, 1);
  cursorColour_ = options_.cursorColour.value_or("");
}

TerminalEmulator::~TerminalEmulator() {
  // This frees the screen as well, which belongs to vt_; screen_ must not be freed on its own.
  vterm_free(vt_);
}

void TerminalEmulator::feed(std::string_view bytes) {
  // libvterm does not pass every CSI u form on, nor knows the cursor's
  // colour: the bytes go to the emulator up to the end of each keyboard
  // protocol sequence or OSC, then the sequence is acted on, which keeps the
  // answers in the order of the queries.
  std::size_t fed = 0;
  // fed counts the bytes already handed to libvterm. csiState_ and csi_ are members, so a sequence
  // cut in two by the end of one call is still recognised in the next.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    switch (csiState_) {
      case CsiState::none:
        csiState_ = b == '\x1b' ? CsiState::escape : CsiState::none;
        break;
      case CsiState::escape:
        if (b == '[') {
          csiState_ = CsiState::introduced;
          csi_.clear();
        } else if (b == ']') {
          csiState_ = CsiState::command;
          csi_.clear();
        } else {
          // A second ESC starts a new sequence; any other byte ends a short escape that is of no
          // interest here.
          csiState_ = b == '\x1b' ? CsiState::escape : CsiState::none;
        }
        break;
      case CsiState::command:
      case CsiState::commandEscape:
        // An OSC ends with BEL or with ESC and a backslash. Neither terminator is added to csi_,
        // so the command text arrives bare.
        if (b == '\a' || (csiState_ == CsiState::commandEscape && b == '\\')) {
          csiState_ = CsiState::none;
          vterm_input_write(vt_, bytes.data() + fed, i + 1 - fed);
          fed = i + 1;
          operatingSystemCommand(csi_);
        } else if (csiState_ == CsiState::commandEscape) {
          // An ESC not followed by a backslash abandons the OSC; when a '[' follows, that same ESC
          // opens a CSI, whose parameters start empty.
          csiState_ = b == '[' ? CsiState::introduced : CsiState::none;  // broken off
          csi_.clear();
        } else if (b == '\x1b') {
          csiState_ = CsiState::commandEscape;
        } else {
          csi_ += b;
        }
        break;
      case CsiState::introduced:
        if (b >= 0x40 && b <= 0x7E) {
          csiState_ = CsiState::none;
          // Only forms with one of the four leaders are taken. A bare CSI u is the old
          // restore-cursor sequence and stays with libvterm alone.
          if (b == 'u' && options_.kittyKeyboard && !csi_.empty() &&
              std::string_view("?<=>").find(csi_[0]) != std::string_view::npos) {
            // Writing up to and including the 'u' first lets libvterm answer earlier queries: for
            // a cursor report request followed by CSI ? u, the report enters answers_ before the
            // flags.
            vterm_input_write(vt_, bytes.data() + fed, i + 1 - fed);
            fed = i + 1;
            // For ESC [ > 5 u, csi_ is ">5": the leader is '>' and the parameters are "5".
            keyboardProtocol(csi_[0], csi_.substr(1));
          }
        } else if (b >= 0x20 && b <= 0x3F) {
          csi_ += b;
        } else {
          csiState_ = b == '\x1b' ? CsiState::escape : CsiState::none;
        }
        break;
    }
  }
  // The rest goes out even if it ends inside a sequence; only the scanner's state is carried over,
  // not the bytes.
  vterm_input_write(vt_, bytes.data() + fed, bytes.size() - fed);
}

// OSC 12 sets the cursor's colour, or asks for it (answered only by a
// terminal given one); OSC 112 resets it to the terminal's own default, which
// is not the colour found when the terminal was given one.
void TerminalEmulator::operatingSystemCommand(const std::string& command) {
  // The query must be tested before the "12;" prefix, which it also matches; otherwise the colour
  // would become "?".
  if (command == "12;?") {
    if (options_.cursorColour) answers_ += "\x1b]12;" + *options_.cursorColour + "\x1b\\";
  } else if (command.starts_with("12;")) {
    cursorColour_ = command.substr(3);
  } else if (command == "112") {
    cursorColour_.clear();  // the terminal's own, whatever it was given before
  }
}

// Skips the scan in feed, so keyboardFlags_, cursorColour_ and csiState_ stay as they are while
// the cells change.
void TerminalEmulator::feedDirectly(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

// The swap leaves answers_ empty, so each answer is handed out once.
std::string TerminalEmulator::takeAnswers() {
  std::string taken;
  taken.swap(answers_);
  return taken;
}

void TerminalEmulator::keyboardProtocol(char leader, const std::string& parameters) {
  std::vector<long> args;
  std::size_t at = 0;
  // Running while at equals the size keeps a trailing empty field: "5;" gives 5 and -1. With no
  // parameters at all the list stays empty.
  while (at <= parameters.size() && !parameters.empty()) {
    const std::size_t end = std::min(parameters.find(';', at), parameters.size());
    const std::string field = parameters.substr(at, end - at);
    // -1 marks an omitted field, for which arg then returns its fallback, as it does for one past
    // the end.
    args.push_back(field.empty() ? -1 : std::atol(field.c_str()));
    at = end + 1;
  }
  const auto arg = [&](std::size_t i, long fallback) {
    return i < args.size() && args[i] >= 0 ? args[i] : fallback;
  };
  switch (leader) {
    case '?': {  // query: the flags in force
      const int flags = keyboardFlags_.empty() ? 0 : keyboardFlags_.back();
      if (options_.answerQueries) answers_ += "\x1b[?" + std::to_string(flags) + "u";
      break;
    }
    case '>':
      keyboardFlags_.push_back(static_cast<int>(arg(0, 0)));
      break;
    case '<':
      // Without a number one entry is popped; a count larger than the stack just empties it.
      for (long n = arg(0, 1); n > 0 && !keyboardFlags_.empty(); --n) keyboardFlags_.pop_back();
      break;
    case '=':
      // Setting replaces the top entry, so an empty stack first gets one to replace.
      if (keyboardFlags_.empty()) keyboardFlags_.push_back(0);
      keyboardFlags_.back() = static_cast<int>(arg(0, 0));
      break;
    default:
      break;
  }
}

// rows_ and columns_ must change together with libvterm's size, since the row and screen readers
// loop up to them.
void TerminalEmulator::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

std::string TerminalEmulator::cellText(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  std::string text;
  // 0 is an empty cell and -1 the right half of a wide character; both read as a blank, so a wide
  // character yields its text and then a blank.
  if (cell.chars[0] == 0 || cell.chars[0] == static_cast<std::uint32_t>(-1)) return " ";
  // A cell may hold a base character followed by combining marks, ended by a zero unless the array
  // is full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    appendUtf8To(text, static_cast<char32_t>(cell.chars[i]));
  }
  return text;
}

char32_t TerminalEmulator::cellCharacter(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::optional<std::uint8_t> TerminalEmulator::cellByte(int row, int column) const {
  const char32_t c = cellCharacter(row, column);
  // Printable ASCII maps to itself. Other characters are looked up from entry 1, so byte 0 is
  // never a result, and the lowest matching byte wins.
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  for (std::size_t b = 1; b < kCodePage866.size(); ++b) {
    if (kCodePage866[b] == c) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

// Both ends are included, and from beyond to gives an empty string. The result is UTF-8, so its
// byte offsets need not be column numbers.
std::string TerminalEmulator::rowCells(int row, int from, int to) const {
  std::string text;
  for (int c = from; c <= to; ++c) text += cellText(row, c);
  return text;
}

std::string TerminalEmulator::rowCells(int row) const {
  return rowCells(row, 1, columns_);
}

std::string TerminalEmulator::rowText(int row) const {
  std::string text = rowCells(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string TerminalEmulator::screenText() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) text += rowText(r) + "\n";
  return text;
}

// Searches the untrimmed rows, so a text ending in blanks can be found as well.
bool TerminalEmulator::shows(std::string_view utf8) const {
  for (int r = 1; r <= rows_; ++r) {
    if (rowCells(r).find(utf8) != std::string::npos) return true;
  }
  return false;
}

CellStyle TerminalEmulator::cellStyle(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellStyle style;
  style.foreground = colourIndex(cell.fg, true);
  style.background = colourIndex(cell.bg, false);
  style.blink = cell.attrs.blink != 0;
  style.bold = cell.attrs.bold != 0;
  style.reverse = cell.attrs.reverse != 0;
  // libvterm stores a kind of underline here, not a flag; every nonzero kind counts as underlined.
  style.underline = cell.attrs.underline != 0;
  style.italic = cell.attrs.italic != 0;
  style.strike = cell.attrs.strike != 0;
  return style;
}

int TerminalEmulator::pcForeground(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return pcColourOf(cell.fg, true);
}

int TerminalEmulator::pcBackground(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return pcColourOf(cell.bg, false);
}

CellStyle TerminalEmulator::penStyle() const {
  VTermState* state = vterm_obtain_state(vt_);
  // VTermValue is a union reused for each query, so every read must use the member that fits the
  // attribute: color, boolean, or number for the underline.
  VTermValue value{};
  CellStyle style;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  style.foreground = colourIndex(value.color, true);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  style.background = colourIndex(value.color, false);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
  style.blink = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
  style.bold = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  style.reverse = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
  style.underline = value.number != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_ITALIC, &value);
  style.italic = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_STRIKE, &value);
  style.strike = value.boolean != 0;
  return style;
}

CursorState TerminalEmulator::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return CursorState{pos.row + 1, pos.col + 1, visible_, look_, blinking_};
}

// For example 11 gives 3 + 8 after the modulo, so 6 + 8 = 14, and 1 gives 4.
int pcColour(int terminalColour) {
  if (terminalColour < 0 || terminalColour > 15) return terminalColour;
  return kPcOfTerminal[static_cast<std::size_t>(terminalColour % 8)] +
         (terminalColour >= 8 ? 8 : 0);
}

// The order swaps 1 with 4 and 3 with 6, so applying it twice gives the number back. The call is
// fully qualified because the parameter pcColour hides the function of that name.
int terminalColour(int pcColour) {
  // The order is its own inverse.
  return ::vornellumbrik::test::pcColour(pcColour);
}

}  // namespace vornellumbrik::test
