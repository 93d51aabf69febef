// Which machine a run of the Linux build gets: the terminal's, or the
// window's. The window when it is asked for; by itself, when the program has
// a display but no terminal at all, as when it is started from a desktop's
// menu: no controlling terminal, and neither standard stream a terminal, a
// file or a pipe. A redirected stream keeps the run on the terminal's
// machine, display or not, so batch use stays as it is.
#pragma once

namespace vornellumbrik {

// What a standard stream is.
enum class StreamKind {
  terminal,
  file,   // a regular file
  pipe,   // a pipe or a FIFO
  other,  // anything else: /dev/null, a socket (a journal), another device
  none,   // not open
};

struct StartingPoint {
  bool windowAsked = false;          // --window
  bool controllingTerminal = false;  // the process has one (/dev/tty opens)
  StreamKind input = StreamKind::terminal;
  StreamKind output = StreamKind::terminal;
  bool display = false;  // a display is named (DISPLAY, WAYLAND_DISPLAY)
};

enum class MachineKind { terminal, window };

MachineKind chooseMachine(const StartingPoint& start);

// The starting point of this process, looked at now.
StartingPoint lookAround(bool windowAsked);

}  // namespace vornellumbrik
