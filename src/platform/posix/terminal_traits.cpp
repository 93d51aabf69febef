// The terminal's traits from the environment and its terminfo entry.
#include "platform/posix/terminal_traits.h"

#include <cstdlib>
#include <optional>
#include <utility>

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

namespace {

// The PC keys of the entry's key capabilities.
void addKeysOf(const TerminfoEntry& entry, std::vector<KeySequence>& keys) {
  for (const TerminfoKey& k : terminfoStandardKeys()) {
    if (std::optional<std::string> bytes = entry.string(k.index)) {
      keys.push_back({std::move(*bytes), k.key});
    }
  }
  for (const TerminfoExtendedKey& k : terminfoExtendedKeys()) {
    if (std::optional<std::string> bytes = entry.extendedString(k.name)) {
      keys.push_back({std::move(*bytes), k.key});
    }
  }
}

}  // namespace

TerminalTraits TerminalTraits::forTerminal(const std::string& term, const std::string& colorterm) {
  TerminalTraits traits;
  traits.directColour = colorterm == "truecolor" || colorterm == "24bit";
  traits.linuxConsole = term == "linux" || term.starts_with("linux-");
  const bool st = term == "st" || term.starts_with("st-");
  traits.wheelTypesKeys = st;
  // st's own editing keys first: two of them (CSI P, CSI M) are other keys,
  // or a mouse report, to the built-in tables.
  if (st) {
    for (const KeySequence& k : stNormalKeypadKeys()) traits.keys.push_back(k);
  }
  if (term.empty()) return traits;

  if (const std::optional<TerminfoEntry> entry = TerminfoEntry::find(term)) {
    traits.backgroundColourErase = entry->has(TerminfoEntry::Flag::backColorErase);
    addKeysOf(*entry, traits.keys);
  }
  return traits;
}

}  // namespace vornellumbrik::platform
