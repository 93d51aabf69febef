// The console services wired together for one run, on a platform that the
// caller builds (a machine's, or the in-memory one in the tests), with the
// arithmetic the run computes with.
#pragma once

#include <cstdint>
#include <functional>

#include "console/console.h"
#include "console/key_watcher.h"
#include "console/line_input.h"
#include "console/tone_output.h"
#include "numeric/extended.h"
#include "numeric/program_stop.h"
#include "platform/platform.h"

namespace vornellumbrik {

class Runtime {
 public:
  // `arithmetic` is this thread's for as long as the run lasts.
  explicit Runtime(platform::Platform platform, ArithmeticPath arithmetic = activeArithmeticPath());

  // The start-up steps after the arithmetic settings: the tone queue block,
  // the break setting, startConsole.
  void start();
  // What the stop writes (the report of a fatal error, "*Break*"), then the
  // stop sequence: the tones cut off, the "Hit any key to return to system"
  // wait after a break or a fatal error on the console, the display handed
  // back, every hook handed back, the print job finished (with the platform
  // given back, as it may take a while), the break setting handed back.
  // Returns how the run ended: as `stop` says, or by a termination that came
  // during the wait. Never throws.
  StopReason stop(const ProgramStop& stop);

  // The dialogue's shorthands.
  void pollBreak(std::uint16_t line) { keyWatcher.pollBreak(line); }
  float inputNumber(Text prompt, bool showQuestionMark) {
    return lineInput.inputNumber(prompt, showQuestionMark);
  }

  // Run by the stop sequence when it hands the hooks back, before the break
  // setting is restored: the real platform gives the terminal back here, so
  // that no break that the restored setting lets through can end the program
  // with the terminal still taken.
  std::function<void()> handBackPlatform;

  platform::Platform platform;
  ArithmeticInUse arithmetic;
  KeyWatcher keyWatcher;
  ToneOutput tones;
  Console console;
  LineInput lineInput;

 private:
  // The wait for one key before the end; a termination ends it too.
  void hitAnyKey(StopReason& end);

  bool breakCheckingOff_ = false;
};

}  // namespace vornellumbrik
