// The machine of a Windows build: the console (or a detached screen),
// waveOut, the console's control events, the print spooler.
#include "app/machine.h"
#include "platform/win32/win32_machine.h"

namespace vornellumbrik {

// One program does it all here.
std::optional<int> handOver(const RunOptions&) {
  return std::nullopt;
}

platform::OpenResult<platform::Machine> openMachine(const RunOptions& options) {
  // The window of its own is the POSIX build's (SDL on X11 or Wayland); here
  // the console is the PC's screen and keyboard already.
  if (options.window) {
    return platform::OpenResult<platform::Machine>::refused(
        "this build has no window of its own; it runs in the console");
  }
  return platform::Win32Machine::open(options.outputCharset);
}

const BuildHelp& buildHelp() {
  return kConsoleBuildHelp;
}

}  // namespace vornellumbrik
