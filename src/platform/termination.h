// A request from outside the program to end it, as the platform tells it.
#pragma once

namespace vornellumbrik::platform {

// A signal on POSIX, a console control event on Windows, the window closed.
// `code` is the platform's own (the signal number on POSIX); only the machine
// that made it reads it.
struct Termination {
  int code = 0;
  friend bool operator==(const Termination&, const Termination&) = default;
};

}  // namespace vornellumbrik::platform
