// The real platform on a POSIX system: the terminal as screen and keyboard,
// the standard streams, the sound device as tone generator and time base, the
// print queue, the signals. main builds one and hands `platform()` down.
#pragma once

#include <memory>
#include <string>

#include "console/runtime.h"

namespace vornellumbrik::platform {

class PosixMachine {
 public:
  // Finds out which device is the screen and opens what the run needs. A
  // terminal too small for the console is refused: `error` then holds the one
  // line to show, and nothing has been drawn.
  static std::unique_ptr<PosixMachine> open(std::string& error);
  virtual ~PosixMachine() = default;

  virtual vornellumbrik::Platform platform() = 0;
  // Connects the platform's signal and key paths to the run's key events.
  virtual void attach(vornellumbrik::Runtime& runtime) = 0;
  // Hands everything back: the terminal modes, the keyboard protocol, the
  // sound device, the threads. Safe to call twice.
  virtual void close() = 0;
};

}  // namespace vornellumbrik::platform
