// The machine of a Windows build: the console (or a detached screen),
// waveOut, the console's control events, the print spooler.
#include "open_machine.h"

#include "platform/windows/windows_machine.h"

namespace vornellumbrik {

platform::OpenResult<platform::Machine> openMachine(const RunOptions& options) {
  return platform::WindowsMachine::open(options.outputCharset);
}

}  // namespace vornellumbrik
