// The machine a run of this build gets, from the command line and from where
// the program was started. Each build has its own (open_machine_*.cpp, chosen
// by the build), so that main stays the same everywhere.
#pragma once

#include "options.h"
#include "platform/machine.h"
#include "platform/open_result.h"

namespace vornellumbrik {

// Refused, with the one line to show, when there is no machine to run on
// (a terminal too small, no display for a window).
platform::OpenResult<platform::Machine> openMachine(const RunOptions& options);

}  // namespace vornellumbrik
