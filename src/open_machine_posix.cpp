// The machine of a POSIX build: the terminal (or a detached screen), ALSA,
// the signals, lp. A run that is to be in a window (asked for, or a display
// and no terminal at all) is handed to the window program.
#include "machine_choice.h"
#include "open_machine.h"
#include "platform/posix/posix_machine.h"
#include "window_program.h"

namespace vornellumbrik {

platform::OpenResult<platform::Machine> openMachine(const RunOptions& options) {
  if (chooseMachine(lookAround(options.window)) == MachineKind::window) {
    return platform::OpenResult<platform::Machine>::refused(runWindowProgram(options));
  }
  return platform::PosixMachine::open(options.outputCharset);
}

}  // namespace vornellumbrik
