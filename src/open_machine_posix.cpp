// The machine of a POSIX build: the terminal (or a detached screen), ALSA,
// the signals, lp; or the window of its own, when it is asked for or the
// program has a display but no terminal at all.
#include "machine_choice.h"
#include "open_machine.h"
#include "platform/posix/posix_machine.h"
#include "platform/window/window_machine.h"

namespace vornellumbrik {

platform::OpenResult<platform::Machine> openMachine(const RunOptions& options) {
  if (chooseMachine(lookAround(options.window)) == MachineKind::window) {
    return platform::WindowMachine::open({.mode = {options.windowColumns, options.windowRows},
                                          .outputCharset = options.outputCharset});
  }
  return platform::PosixMachine::open(options.outputCharset);
}

}  // namespace vornellumbrik
