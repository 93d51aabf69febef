// The machine of the web build: the page, or a batch run under Node.js, as
// the host the module runs in has it.
#include "app/machine.h"
#include "platform/web/web_machine.h"

namespace vornellumbrik {

// One program does it all here.
std::optional<int> handOver(const RunOptions&) {
  return std::nullopt;
}

platform::OpenResult<platform::Machine> openMachine(const RunOptions& options) {
  // The page is the window: its text mode is --window's.
  return platform::WebMachine::open({.mode = {options.windowColumns, options.windowRows},
                                     .outputCharset = options.outputCharset});
}

const BuildHelp& buildHelp() {
  return kWindowBuildHelp;
}

}  // namespace vornellumbrik
