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
  // redirected standard output is written in `outputCharset`. Refused, with
  // the one line to show, before anything is drawn, when a part cannot be
  // had (a console that gives the program no screen buffer of its own, or
  // no input to read).
  static OpenResult<Win32Machine> open(OutputCharset outputCharset = OutputCharset::codePage866);

  // A run that a console control event ended (the console closed, a logoff,
  // a shutdown) leaves with STATUS_CONTROL_C_EXIT, as the console's own
  // handling of the event ends a process; one whose output's reader went
  // away with STATUS_PIPE_BROKEN, and one whose output was lost otherwise (a
  // full disk) with 74, as on POSIX (Win32Services).
  int terminationStatus(Termination termination) const final;
};

}  // namespace vornellumbrik::platform
