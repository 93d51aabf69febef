// What the screen needs to know about the terminal it draws on, found from the
// environment (TERM, COLORTERM) and the terminal's terminfo entry.
#pragma once

#include <string>
#include <vector>

#include "charset/terminal_charset.h"
#include "platform/posix/terminal_key_sequences.h"

namespace vornellumbrik::platform {

struct TerminalTraits {
  // Erasing and scrolling fill with the current background colour (terminfo
  // `bce`). Without it, blank cells are written as blanks in their colours.
  bool backgroundColourErase = true;
  // Direct RGB colour (COLORTERM truecolor or 24bit): the standard palette's
  // exact colours are used instead of the terminal's own 16.
  bool directColour = false;
  // The Linux console, with its own cursor-size sequence. It knows no OSC
  // or DCS strings (it would show what it does not know of one), so it is
  // neither asked for its cursor's shape and colour nor given a colour.
  bool linuxConsole = false;
  // st, whose mouse wheel types Ctrl+Y and Ctrl+E while mouse reports are
  // off: Ctrl+E erases the entry to its end, and Ctrl+Y puts a glyph in it
  // that makes the entry a bad one. The run turns the reports of mouse
  // buttons on instead, which the keyboard drops; st then selects text with
  // Shift held. (In the other terminals the wheel scrolls their own history,
  // and the mouse is left to them.)
  bool wheelTypesKeys = false;
  // The terminal's own key sequences, looked at before the built-in tables:
  // those its terminfo entry names, and st's editing keys.
  std::vector<KeySequence> keys;
  // The character set the terminal shows and sends: the locale's.
  TerminalCharset charset = TerminalCharset::utf8;

  // From TERM, COLORTERM, terminfo and the locale. An unknown TERM keeps the
  // defaults above, which suit the common terminal emulators. (Blinking needs
  // no trait: the screen draws it in every terminal, at the PC's rate.)
  static TerminalTraits fromEnvironment();
  // The same for given values, the character set left UTF-8 (tests); the
  // terminfo entry is searched for as find() does.
  static TerminalTraits forTerminal(const std::string& term, const std::string& colorterm);
};

}  // namespace vornellumbrik::platform
