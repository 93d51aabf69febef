// The run's last resort. Every way a run ends has its own path (a refusal
// before the machine is built, a stop, an output that can no longer be
// written); what none of them takes is a fault: a mistake of the program's
// own, or an exception of the standard library's where the program expects
// none (a thread that cannot be started once the run is under way, memory
// gone before the machine is built). Such a fault ends the process with one
// line on standard error and kFaultStatus, never with an abort: nothing is
// thrown past main. The machine has been handed back by then (runProgram
// sees to it).
#pragma once

#include <functional>

namespace vornellumbrik {

// EX_SOFTWARE of sysexits.h.
inline constexpr int kFaultStatus = 70;

// What `run` returns, or, when it throws, kFaultStatus after the line
// "vornellumbrik: " and what the exception says.
int withLastResort(const std::function<int()>& run);

}  // namespace vornellumbrik
