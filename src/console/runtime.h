// The console services wired together for one run, on a platform that the
// caller builds: the real one in main, the in-memory one in the tests.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/key_events.h"
#include "console/line_input.h"
#include "console/program_stop.h"
#include "console/tone_output.h"
#include "platform/platform.h"

namespace vornellumbrik {

class Runtime {
 public:
  explicit Runtime(Platform platform);

  // The start-up steps after the arithmetic settings: the tone queue block,
  // the break setting, startConsole.
  void start();
  // The stop sequence for `stop`; returns the exit status.
  int stop(const ProgramStop& stop);

  // The dialogue's shorthands.
  void pollBreak(std::uint16_t line) { keyEvents.pollBreak(line); }
  float inputNumber(Text prompt, bool showQuestionMark) {
    return lineInput.inputNumber(prompt, showQuestionMark);
  }

  Platform platform;
  KeyEvents keyEvents;
  ToneOutput tones;
  Console console;
  LineInput lineInput;
};

// Exit status of each way to end.
int exitStatus(const StopReason& reason);

}  // namespace vornellumbrik
