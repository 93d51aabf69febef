// A terminal's compiled terminfo entry, in the format the ncurses database
// keeps (term(5)), found by the terminal's name along the database's search
// path and read for the standard capability the screen asks about.
// Reading the entry here rather than through libtinfo keeps the library, and
// its set-up, out of the start of every run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornellumbrik::platform {

class TerminfoEntry {
 public:
  // Standard capabilities by their place in the compiled entry's tables.
  enum class Flag : std::uint16_t { backColorErase = 28 };  // bce

  // The entry of terminal `name`, from the first directory that has it:
  // $TERMINFO, ~/.terminfo, the directories of $TERMINFO_DIRS (an empty one
  // meaning /usr/share/terminfo), then /etc/terminfo, /lib/terminfo and
  // /usr/share/terminfo; within each, under the name's first letter or its
  // hexadecimal code. The environment's directories are not used by a
  // set-user-ID run. Nothing for a name that could leave those directories
  // (one with a '/' or beginning with '.'), or that none of them holds.
  static std::optional<TerminfoEntry> find(std::string_view name);
  // The directories find() looks in, in their order.
  static std::vector<std::string> searchPath();
  // The entry in these bytes, checked against their length; nothing when they
  // are no compiled entry.
  static std::optional<TerminfoEntry> parse(std::span<const std::uint8_t> bytes);

  // Whether the entry sets the boolean capability.
  bool has(Flag flag) const;

 private:
  std::vector<bool> flags_;
};

}  // namespace vornellumbrik::platform
