// The whole in-memory platform for a test: build it, script keys or an input
// text, hand `platform()` to a Runtime (or the machine to runProgram), read
// the screen and output back, and play the outside world's part: a
// termination, an output that can no longer be written.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/memory/manual_timer.h"
#include "platform/memory/memory_doorbell.h"
#include "platform/memory/memory_printer.h"
#include "platform/memory/memory_process.h"
#include "platform/memory/memory_screen.h"
#include "platform/memory/memory_streams.h"
#include "platform/memory/scripted_keyboard.h"
#include "platform/platform.h"

namespace vornellumbrik::platform {

struct MemoryMachine : Machine {
  explicit MemoryMachine(std::optional<std::string> input = std::nullopt,
                         bool outputIsConsole = true, ScreenInfo screenInfo = {})
      : screen(screenInfo),
        keyboard(doorbell),
        streams(std::move(input), outputIsConsole),
        timer(toneGenerator, &doorbell) {}

  Platform platform() override {
    return {screen, keyboard, streams, printer, toneGenerator, timer, doorbell, process};
  }

  void onTermination(std::function<void(Termination)> handler) override {
    terminationHandler = std::move(handler);
  }
  void onOutputClosed(std::function<void()> handler) override {
    outputClosedHandler = std::move(handler);
  }
  // The codes of a POSIX system, so that a test's statuses read as the real
  // program's: 128 + the signal, and 128 + SIGPIPE.
  int terminationStatus(Termination termination) const override { return 128 + termination.code; }
  int outputClosedStatus() const override { return 141; }

  void close() override {
    ++closes;
    if (closes == 1) breakCheckingOnAtClose = process.breakCheckingOn();
  }

  // The outside world's part, on the test's thread.
  void terminate(Termination termination) {
    if (terminationHandler) terminationHandler(termination);
  }
  void closeOutput() {
    if (outputClosedHandler) outputClosedHandler();
  }

  MemoryDoorbell doorbell;  // first: the keyboard and the timer register with it
  MemoryScreen screen;
  ScriptedKeyboard keyboard;
  MemoryStreams streams;
  MemoryPrinter printer;
  MemoryProcess process;
  RecordingToneGenerator toneGenerator;
  ManualTimer timer;

  std::function<void(Termination)> terminationHandler;
  std::function<void()> outputClosedHandler;
  int closes = 0;
  bool breakCheckingOnAtClose = false;  // at the first close
};

}  // namespace vornellumbrik::platform
