// The terminal's traits from the environment and its terminfo entry.
#include "platform/posix/terminal_traits.h"

#include <cstdlib>
#include <optional>

#include "platform/posix/locale_charset.h"
#include "platform/posix/terminfo_entry.h"

namespace vornellumbrik::platform {

// Passes an unset variable on as an empty string, since a std::string cannot be built from null,
// and adds the locale's charset last because forTerminal leaves it at the default.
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
  // The hyphen keeps the match to variants: "linux-16color" counts, "linuxfoo" does not.
  traits.linuxConsole = term == "linux" || term.starts_with("linux-");
  if (term.empty()) return traits;

  if (const std::optional<TerminfoEntry> entry = TerminfoEntry::find(term)) {
    // A found entry overrides the default true, so one lacking the flag turns it off; no entry
    // leaves it true.
    traits.backgroundColourErase = entry->has(TerminfoEntry::Flag::backColorErase);
  }
  return traits;
}

}  // namespace vornellumbrik::platform
