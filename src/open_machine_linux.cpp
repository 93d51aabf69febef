// The Linux build's machines: a terminal's (posix/) or a window's (window/).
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
