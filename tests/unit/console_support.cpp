// The in-memory console fixture: building it, reading its cells and output.
#include "console_support.h"

namespace vornellumbrik::test {

// Builds a started console on an in-memory machine and reads its cells and cursor back as text.
// The runtime is built from the machine's platform, so the machine is made first.
ConsoleRig::ConsoleRig(platform::ScreenInfo info, std::optional<std::string> input,
                       bool outputIsConsole)
    : machine(std::move(input), outputIsConsole, info), runtime(machine.platform()) {
  runtime.start();
}

std::string ConsoleRig::row(int r) const {
  std::string text = machine.screen.rowText(r);
  // On a blank row the search gives npos, and npos + 1 is 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ConsoleRig::cursor() {
  return std::to_string(runtime.console.cursorRow()) + "," +
         std::to_string(runtime.console.cursorColumn());
}

void ConsoleRig::placeCursor(int r, int c) {
  runtime.console.setCursor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c));
}

}  // namespace vornellumbrik::test
