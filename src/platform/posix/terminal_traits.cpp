// The terminal's traits from terminfo (through libtinfo).
#include "platform/posix/terminal_traits.h"

#include <term.h>

#include <cstdlib>

#include "platform/posix/locale_charset.h"

namespace vornellumbrik::platform {

TerminalTraits TerminalTraits::fromEnvironment() {
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  TerminalTraits traits =
      forTerminal(term != nullptr ? term : "", colorterm != nullptr ? colorterm : "");
  traits.charset = localeCharset();
  return traits;
}

TerminalTraits TerminalTraits::forTerminal(const std::string& term, const std::string& colorterm) {
  TerminalTraits traits;
  traits.directColour = colorterm == "truecolor" || colorterm == "24bit";
  traits.linuxConsole = term == "linux" || term.starts_with("linux-");
  if (term.empty()) return traits;

  // Read the entry without touching the current terminal's own setup: no
  // file descriptor (no size query), and the previous terminal put back.
  TERMINAL* previous = cur_term;
  int error = 0;
  if (setupterm(term.c_str(), -1, &error) == 0) {
    const int bce = tigetflag(const_cast<char*>("bce"));
    traits.backgroundColourErase = bce > 0;
    del_curterm(cur_term);
  }
  set_curterm(previous);
  return traits;
}

}  // namespace vornellumbrik::platform
