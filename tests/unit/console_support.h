// A console and its line input on the in-memory platform, for the console and
// line input tests: build it, script keys or an input text, read back cells,
// cursor, output and printer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/runtime.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik::test {

struct ConsoleRig {
  // No input text: the keyboard. `outputIsConsole` false: the output is captured.
  explicit ConsoleRig(platform::ScreenInfo info = {},
                      std::optional<std::string> input = std::nullopt, bool outputIsConsole = true);

  Console& console() { return runtime.console; }
  LineInput& lineInput() { return runtime.lineInput; }
  platform::MemoryScreen& screen() { return machine.screen; }
  platform::ScriptedKeyboard& keyboard() { return machine.keyboard; }

  // A row's glyphs with the trailing blanks cut off.
  std::string row(int r) const;
  // The console's cursor as "row,column".
  std::string cursor();
  // Puts the console cursor at a cell (the start of an entry, say).
  void placeCursor(int row, int column);

  platform::MemoryMachine machine;
  Runtime runtime;
};

// Runs `body`; the stop it ends with, or nothing when it returned.
template <typename Body>
std::optional<ProgramStop> stopOf(Body&& body) {
  try {
    body();
  } catch (const ProgramStop& stop) {
    return stop;
  }
  return std::nullopt;
}

}  // namespace vornellumbrik::test
