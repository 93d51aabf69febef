// What the screen needs to know about the terminal it draws on, found from the
// environment (TERM, COLORTERM) and the terminal's terminfo entry.
#pragma once

#include <string>

#include "charset/terminal_charset.h"

namespace vornellumbrik::platform {

struct TerminalTraits {
  // Erasing and scrolling fill with the current background colour (terminfo
  // `bce`). Without it, blank cells are written as blanks in their colours.
  bool backgroundColourErase = true;
  // Direct RGB colour (COLORTERM truecolor or 24bit): the standard palette's
  // exact colours are used instead of the terminal's own 16.
  bool directColour = false;
  // The Linux console, with its own cursor-size sequence.
  bool linuxConsole = false;
  // The character set the terminal shows and sends: the locale's.
  TerminalCharset charset = TerminalCharset::utf8;

  // From TERM, COLORTERM, terminfo and the locale. An unknown TERM keeps the
  // defaults above, which suit the common terminal emulators. (Blinking needs
  // no trait: the screen draws it in every terminal, at the PC's rate.)
  static TerminalTraits fromEnvironment();
  // The same for given values, the character set left UTF-8 (tests).
  static TerminalTraits forTerminal(const std::string& term, const std::string& colorterm);
};

}  // namespace vornellumbrik::platform
