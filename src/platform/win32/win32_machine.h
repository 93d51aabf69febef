// The real platform on Windows: the console as screen and keyboard, the
// standard streams, waveOut as tone generator and time base, the print
// spooler, the console's control events. main builds one and runs the
// program on it.
#pragma once

#include "charset/output_charset.h"
#include "platform/machine.h"
#include "platform/open_result.h"

namespace vornellumbrik::platform {

class Win32Machine : public Machine {
 public:
  // Finds out whether the run has a console and opens what the run needs. A
  // redirected standard output is written in `outputCharset`.
  static OpenResult<Win32Machine> open(OutputCharset outputCharset = OutputCharset::codePage866);

  // Windows' own codes in place of the signals of a POSIX system: a run
  // that a console control event ended (the console closed, a logoff, a
  // shutdown) leaves with STATUS_CONTROL_C_EXIT, as the console's own
  // handling of the event ends a process; one whose output could no longer
  // be written with STATUS_PIPE_BROKEN.
  int terminationStatus(Termination termination) const final;
  int outputClosedStatus() const final;

  static constexpr unsigned long kControlExitStatus = 0xC000013AUL;  // STATUS_CONTROL_C_EXIT
  static constexpr unsigned long kPipeBrokenStatus = 0xC000014BUL;   // STATUS_PIPE_BROKEN
};

}  // namespace vornellumbrik::platform
