// Whether a program gave its pseudo-terminal back as it found it: the line
// discipline's modes, the cursor, the private modes, the cursor shape, the
// keyboard protocol, the scroll region and the pen.
#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <string>

#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

// The last setting of each DEC private mode (CSI ? n h / l) in `output`.
std::map<int, bool> privateModes(const std::string& output) {
  std::map<int, bool> modes;
  static const std::regex set("\x1b\\[\\?([0-9;]+)([hl])");
  for (std::sregex_iterator i(output.begin(), output.end(), set), end; i != end; ++i) {
    const std::string params = (*i)[1];
    const bool on = (*i)[2] == "h";
    std::size_t at = 0;
    while (at <= params.size()) {
      const std::size_t semi = std::min(params.find(';', at), params.size());
      if (semi > at) modes[std::stoi(params.substr(at, semi - at))] = on;
      at = semi + 1;
    }
  }
  return modes;
}

// The parameter of the last cursor shape (DECSCUSR, CSI n SP q) in `output`.
std::string lastCursorShape(const std::string& output) {
  static const std::regex shape("\x1b\\[([0-9]*) q");
  std::string last;
  for (std::sregex_iterator i(output.begin(), output.end(), shape), end; i != end; ++i) {
    last = (*i)[1];
  }
  return last;
}

// Pushes (CSI > flags u) less pops (CSI < n u) of the keyboard protocol.
int keyboardProtocolDepth(const std::string& output) {
  int depth = 0;
  static const std::regex stack("\x1b\\[([<>])([0-9]*)u");
  for (std::sregex_iterator i(output.begin(), output.end(), stack), end; i != end; ++i) {
    if ((*i)[1] == ">") {
      ++depth;
    } else {
      const std::string n = (*i)[2];
      depth -= n.empty() ? 1 : std::stoi(n);
      if (depth < 0) depth = 0;
    }
  }
  return depth;
}

std::string modeDifferences(const termios& now, const termios& found) {
  std::string out;
  if (now.c_iflag != found.c_iflag) out += "input modes differ\n";
  if (now.c_oflag != found.c_oflag) out += "output modes differ\n";
  if (now.c_cflag != found.c_cflag) out += "control modes differ\n";
  if (now.c_lflag != found.c_lflag) out += "local modes differ (echo, canonical, signals)\n";
  if (std::memcmp(now.c_cc, found.c_cc, sizeof now.c_cc) != 0) {
    out += "control characters differ\n";
  }
  return out;
}

}  // namespace

std::string PtyTerminal::differencesFromFound() {
  std::string out = modeDifferences(pty_.modes(), foundModes_);
  if (!cursor().visible) out += "cursor hidden\n";

  // Private modes the program may switch: each ends as the terminal began.
  for (const auto& [mode, on] : privateModes(output_)) {
    const bool foundOn = mode == 25 || mode == 7;  // visible cursor, auto-wrap
    if (on != foundOn) {
      out += "private mode " + std::to_string(mode) + (on ? " left on\n" : " left off\n");
    }
  }
  // The cursor's shape and blinking as the emulator found them, whatever the
  // sequence that put them back (the shape found, as the terminal told it,
  // or the terminal's own, 0); and its colour.
  const CursorState cursorNow = screen_.cursor();
  if (cursorNow.look != foundLook_ || cursorNow.blinking != foundBlinking_) {
    out += "cursor shape " + lastCursorShape(output_) + " left\n";
  }
  if (screen_.cursorColour() != options_.cursorColour.value_or("")) {
    out += "cursor colour " + screen_.cursorColour() + " left\n";
  }
  if (keyboardProtocolDepth(output_) != 0) out += "keyboard protocol left pushed\n";

  // The pen and the scroll region, as the next program would meet them: a
  // marker on the top row, a line feed on the bottom row must scroll it
  // away, and a character written now must have the default attributes.
  feedEmulator("\x1b[1;1H@@TOP@@\x1b[" + std::to_string(rows()) + ";1H\nZ");
  if (rowText(1).find("@@TOP@@") != std::string::npos) out += "scroll region not reset\n";
  const CursorState at = cursor();
  if (screen_.cellCharacter(at.row, at.column - 1) != U'Z') {
    out += "probe not written where expected\n";
  }
  const CellStyle cell = cellStyle(at.row, at.column - 1);
  if (cell.bold || cell.underline || cell.italic || cell.blink || cell.reverse || cell.strike) {
    out += "attributes not reset\n";
  }
  if (cell.foreground != -1 || cell.background != -1) out += "colours not reset\n";
  return out;
}

}  // namespace vornellumbrik::test
