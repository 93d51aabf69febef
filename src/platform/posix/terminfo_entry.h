// A terminal's compiled terminfo entry, in the format the ncurses database
// keeps (term(5)), found by the terminal's name along the database's search
// path and read for the capabilities the terminal's screen and keys ask
// about: its booleans, its standard strings, and the strings of the extended
// (user-defined) capabilities that ncurses keeps after them, where the keys
// with modifiers (kDC5, kEND5, ...) are.
// Reading the entry here rather than through libtinfo keeps the library, and
// its set-up, out of the start of every run. (A library that only reads the
// format, such as unibilium, would add a dependency, and its LGPL to a static
// link, for the hundred lines below.)
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
  // (one with a '/' or beginning with '.'), or that none of them holds. Only
  // a regular file counts, opened without waiting (a FIFO or a device in its
  // place is passed over as if it were not there) and read to no more than
  // the largest entry there can be.
  static std::optional<TerminfoEntry> find(std::string_view name);
  // The directories find() looks in, in their order.
  static std::vector<std::string> searchPath();
  // The entry in these bytes, checked against their length; nothing when they
  // are no compiled entry. Extended capabilities that do not fit the bytes
  // are left out; the standard part is still read.
  static std::optional<TerminfoEntry> parse(std::span<const std::uint8_t> bytes);

  // The largest entry ncurses writes.
  static constexpr std::size_t kMaxEntry = 32768;

  // Whether the entry sets the boolean capability.
  bool has(Flag flag) const;
  // The standard string capability at `index` in the entry's table (the
  // order of term.h: 59 is kdch1, 77 kich1); nothing when it is absent or
  // cancelled.
  std::optional<std::string> string(std::size_t index) const;
  // The extended string capability of that name (kDC5, Cs); nothing when the
  // entry has none.
  std::optional<std::string> extendedString(std::string_view name) const;

 private:
  void readExtended(std::span<const std::uint8_t> rest, std::size_t numberSize);

  std::vector<bool> flags_;
  std::vector<std::optional<std::string>> strings_;
  std::vector<std::pair<std::string, std::string>> extendedStrings_;  // name, value
};

}  // namespace vornellumbrik::platform
