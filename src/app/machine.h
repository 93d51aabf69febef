// What a run of this build stands on. CMake compiles one definition of these
// per build (machine_posix.cpp, machine_sdl.cpp, machine_win32.cpp): the
// choice of platform is made there, never in main.
#pragma once

#include <optional>

#include "app/options.h"
#include "platform/machine.h"
#include "platform/open_result.h"

namespace vornellumbrik {

// The step before a machine is opened: a run that belongs to another program
// of the package is handed to it, which replaces this process (the terminal
// program hands a window run to the window program). Nothing when the run
// stays here; otherwise the exit status of a hand-over that failed, whose
// reason has been said on standard error.
std::optional<int> handOver(const RunOptions& options);

// Builds the machine for `options`, or the one line that says why there is
// none (for standard error, before anything has been drawn).
platform::OpenResult<platform::Machine> openMachine(const RunOptions& options);

// What --help says of this build.
const BuildHelp& buildHelp();

}  // namespace vornellumbrik
