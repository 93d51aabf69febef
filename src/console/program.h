// One whole run of a program on a machine: the start-up steps in their order,
// the program's body, the stop sequence, and the exit status. The calculator
// and the end-to-end probe programs all start and stop through it.
#pragma once

#include <functional>

#include "console/runtime.h"
#include "numeric/program_stop.h"
#include "platform/machine.h"

namespace vornellumbrik {

// What runs between the start-up and the stop. It ends by a stop; a body
// that returns ends the run as endProgram does.
using ProgramBody = std::function<void(Runtime&)>;

// Runs `body` on `machine`, hosted as the machine wants it (Machine::run):
// the arithmetic settings (NO87), the console services on the machine's
// platform, the tone queue block, the console and redirection checks, the
// break setting and the hooks, startConsole, the NO87 echo; then the body;
// then the stop sequence, which hands the machine back in its place in that
// sequence. Returns the exit status. A fault of the program itself (an
// exception that is no stop) still hands the machine back, and is passed on.
int runProgram(platform::Machine& machine, const ProgramBody& body);

// The exit status of a run that ended so: 0 for the dialogue's ends, the
// error number for a fatal error, 130 for a user break, and the machine's own
// codes for a termination and for an output that could no longer be written.
int exitStatus(const StopReason& reason, const platform::Machine& machine);

}  // namespace vornellumbrik
