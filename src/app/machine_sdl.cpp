// The machine of the window program: always the window of its own, with the
// POSIX streams, printer and signals.
#include "app/machine.h"
#include "platform/sdl/sdl_machine.h"

namespace vornellumbrik {

// The window program is where window runs are handed to; it hands none on.
std::optional<int> handOver(const RunOptions&) {
  return std::nullopt;
}

platform::OpenResult<platform::Machine> openMachine(const RunOptions& options) {
  return platform::SdlMachine::open({.mode = {options.windowColumns, options.windowRows},
                                     .outputCharset = options.outputCharset});
}

const BuildHelp& buildHelp() {
  return kWindowBuildHelp;
}

}  // namespace vornellumbrik
