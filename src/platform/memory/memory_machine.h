// The whole in-memory platform for a test: build it, script keys or an input
// text, hand `platform()` to a Runtime, read the screen and output back.
#pragma once

#include <optional>
#include <string>

#include "platform/memory/manual_timer.h"
#include "platform/memory/memory_doorbell.h"
#include "platform/memory/memory_printer.h"
#include "platform/memory/memory_process.h"
#include "platform/memory/memory_screen.h"
#include "platform/memory/memory_streams.h"
#include "platform/memory/scripted_keyboard.h"
#include "platform/platform.h"

namespace vornellumbrik::platform {

struct MemoryMachine {
  explicit MemoryMachine(std::optional<std::string> input = std::nullopt,
                         bool outputIsConsole = true, ScreenInfo screenInfo = {})
      : screen(screenInfo),
        keyboard(doorbell),
        streams(std::move(input), outputIsConsole),
        timer(toneGenerator, &doorbell) {}

  vornellumbrik::Platform platform() {
    return {screen, keyboard, streams, printer, toneGenerator, timer, doorbell, process};
  }

  MemoryDoorbell doorbell;  // first: the keyboard and the timer register with it
  MemoryScreen screen;
  ScriptedKeyboard keyboard;
  MemoryStreams streams;
  MemoryPrinter printer;
  MemoryProcess process;
  RecordingToneGenerator toneGenerator;
  ManualTimer timer;
};

}  // namespace vornellumbrik::platform
