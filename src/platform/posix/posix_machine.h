// The real platform on a POSIX system: the terminal as screen and keyboard,
// the standard streams, the sound device as tone generator and time base, the
// print queue, the signals. main builds one and runs the program on it.
#pragma once

#include "charset/output_charset.h"
#include "platform/machine.h"
#include "platform/open_result.h"

namespace vornellumbrik::platform {

class PosixMachine : public Machine {
 public:
  // Finds out which device is the screen and opens what the run needs. A
  // terminal too small for the console is refused, with the one line to show,
  // before anything has been drawn. A redirected standard output is written
  // in `outputCharset`.
  static OpenResult<PosixMachine> open(OutputCharset outputCharset = OutputCharset::codePage866);

  // As a shell tells a process that a signal ended: 128 + the signal. An
  // output that could no longer be written ends as PosixServices says.
  int terminationStatus(Termination termination) const final;
};

}  // namespace vornellumbrik::platform
