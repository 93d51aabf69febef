// The machine of the window program: always the window of its own, with the
// POSIX streams, printer and signals.
#include "open_machine.h"
#include "platform/window/window_machine.h"

namespace vornellumbrik {

platform::OpenResult<platform::Machine> openMachine(const RunOptions& options) {
  return platform::WindowMachine::open({.mode = {options.windowColumns, options.windowRows},
                                        .outputCharset = options.outputCharset});
}

}  // namespace vornellumbrik
