// The machine of the POSIX terminal build: the terminal (or a detached
// screen), ALSA, the signals, lp. A run that is to be in a window (asked for,
// or a display and no terminal at all) is the window program's.
#include <cstdio>

#include "app/machine.h"
#include "app/machine_choice.h"
#include "app/window_program.h"
#include "platform/posix/posix_machine.h"

namespace vornellumbrik {

std::optional<int> handOver(const RunOptions& options) {
  if (chooseMachine(lookAround(options.window)) != MachineKind::window) return std::nullopt;
  const std::string why = runWindowProgram(options);
  std::fprintf(stderr, "vornellumbrik: %s\n", why.c_str());
  return 2;
}

platform::OpenResult<platform::Machine> openMachine(const RunOptions& options) {
  return platform::PosixMachine::open(options.outputCharset);
}

const BuildHelp& buildHelp() {
  return kWindowBuildHelp;
}

}  // namespace vornellumbrik
