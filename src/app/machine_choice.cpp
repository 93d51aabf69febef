// The choice of machine, and what it is made from: the standard streams'
// kinds (fstat, isatty), the controlling terminal, the display's name.
#include "app/machine_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/file_descriptor.h"

namespace vornellumbrik {
namespace {

bool isNamed(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

StreamKind kindOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return StreamKind::none;
  if (::isatty(fd) == 1) return StreamKind::terminal;
  if (S_ISREG(status.st_mode)) return StreamKind::file;
  if (S_ISFIFO(status.st_mode)) return StreamKind::pipe;
  return StreamKind::other;
}

bool hasControllingTerminal() {
  return static_cast<bool>(
      platform::FileDescriptor(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)));
}

// A stream of these kinds ties the run to where it was started.
bool tiesTheRun(StreamKind kind) {
  return kind == StreamKind::terminal || kind == StreamKind::file || kind == StreamKind::pipe;
}

}  // namespace

MachineKind chooseMachine(const StartingPoint& start) {
  if (start.windowAsked) return MachineKind::window;
  if (start.display && !start.controllingTerminal && !tiesTheRun(start.input) &&
      !tiesTheRun(start.output)) {
    return MachineKind::window;
  }
  return MachineKind::terminal;
}

StartingPoint lookAround(bool windowAsked) {
  StartingPoint start;
  start.windowAsked = windowAsked;
  start.controllingTerminal = hasControllingTerminal();
  start.input = kindOf(0);
  start.output = kindOf(1);
  start.display = isNamed("DISPLAY") || isNamed("WAYLAND_DISPLAY");
  return start;
}

}  // namespace vornellumbrik
