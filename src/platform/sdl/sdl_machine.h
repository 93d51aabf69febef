// The calculator in a window of its own, on Linux: the window is the PC's
// text screen and keyboard, SDL's audio its speaker. main builds one and runs
// the program on it (Machine::run): the program runs on a thread of its own
// while the thread that built the machine serves the window, as SDL wants.
//
// How it is made: the window's own parts, composed with the POSIX platform's
// for everything that is no window's.
// - Screen: SdlScreen, on the program's thread, hands frames to the
//   window's thread (WindowView), which draws them, blinks and scales.
// - Keyboard: SDL's key events on the window's thread (SdlKeys) go into
//   the PC's type-ahead buffer (KeyBuffer), past the key watcher.
// - Sound: SdlTone, SDL's audio callback on the PC's tone clock, or the
//   silent timer without a sound device.
// - Doorbell, standard streams, printer, signals, process services, and what
//   the hand-back says: PosixServices, as on the terminal. A stream is
//   redirected only when it is a regular file or a pipe; anything else (a
//   terminal, /dev/null, a journal socket, nothing) is the window. SIGINT is
//   a Ctrl+Break; SIGTERM, SIGHUP and the other terminating signals end the
//   run.
// - Closing the window ends the run as a hang-up does (SIGHUP's status).
#pragma once

#include <cstdint>

#include "charset/output_charset.h"
#include "platform/machine.h"
#include "platform/open_result.h"
#include "platform/sdl/sdl_screen.h"

namespace vornellumbrik::platform {

struct WindowOptions {
  TextMode mode;
  // The character set of a redirected standard output.
  OutputCharset outputCharset = OutputCharset::codePage866;
};

class SdlMachine : public Machine {
 public:
  // Opens the window, on the calling thread, which must go on to call run()
  // and destroy the machine. Refused, with the one line to show, when there
  // is no display or no window can be opened on it.
  static OpenResult<SdlMachine> open(const WindowOptions& options);

  // 128 + the signal, as on POSIX; a closed window counts as a SIGHUP. An
  // output that could no longer be written ends as on the terminal.
  int terminationStatus(Termination termination) const final;

  // The termination that closing the window makes.
  static Termination windowClosed();

  // The window's title.
  static constexpr const char* kTitle = "Vornellumbrik";
};

}  // namespace vornellumbrik::platform
