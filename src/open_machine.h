// The machine a run of this build stands on. CMake compiles one definition
// per build (open_machine_posix.cpp, open_machine_windows.cpp): the choice of
// platform is made there, never in main.
#pragma once

#include "options.h"
#include "platform/machine.h"
#include "platform/open_result.h"

namespace vornellumbrik {

// Builds the machine for `options`, or the one line that says why there is
// none (for standard error, before anything has been drawn).
platform::OpenResult<platform::Machine> openMachine(const RunOptions& options);

}  // namespace vornellumbrik
