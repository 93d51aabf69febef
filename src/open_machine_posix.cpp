// The machine of a POSIX build: the terminal (or a detached screen), ALSA,
// the signals, lp.
#include "open_machine.h"

#include "platform/posix/posix_machine.h"

namespace vornellumbrik {

platform::OpenResult<platform::Machine> openMachine(const RunOptions& options) {
  return platform::PosixMachine::open(options.outputCharset);
}

}  // namespace vornellumbrik
