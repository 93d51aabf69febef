// What the screen needs to know about the terminal it draws on, found from the
// environment (TERM, COLORTERM) and the terminal's terminfo entry.
#pragma once

#include <string>

namespace vornellumbrik::platform {

struct TerminalTraits {
  // Erasing and scrolling fill with the current background colour (terminfo
  // `bce`). Without it, blank cells are written as blanks in their colours.
  bool backgroundColourErase = true;
  // The terminal blinks SGR 5 text itself (terminfo `blink`); without it the
  // screen blinks such cells by redrawing them.
  bool blinkAttribute = true;
  // Direct RGB colour (COLORTERM truecolor or 24bit): the standard palette's
  // exact colours are used instead of the terminal's own 16.
  bool directColour = false;
  // The Linux console, with its own cursor-size sequence.
  bool linuxConsole = false;

  // From TERM, COLORTERM and terminfo. An unknown TERM keeps the defaults
  // above, which suit the common terminal emulators. Inside kitty (which sets
  // KITTY_WINDOW_ID, and never blinks text) blinking is drawn whatever TERM
  // says, also where its own terminfo entry is not installed.
  static TerminalTraits fromEnvironment();
  // The same for given values (tests).
  static TerminalTraits forTerminal(const std::string& term, const std::string& colorterm,
                                    bool insideKitty = false);
};

}  // namespace vornellumbrik::platform
