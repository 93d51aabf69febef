// A small program on the real platform for the end-to-end tests: it clears
// the screen, shows one blinking line, then asks for numbers with the line
// editor in yellow on blue and prints each value it got, as many times as its
// first argument says (without one: until a stop).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/runtime.h"
#include "platform/posix/posix_machine.h"

using namespace vornellumbrik;

int main(int argc, char** argv) {
  const long entries = argc > 1 ? std::strtol(argv[1], nullptr, 10) : -1;
  std::string refusal;
  std::unique_ptr<platform::PosixMachine> machine = platform::PosixMachine::open(refusal);
  if (!machine) {
    std::fprintf(stderr, "input_probe: %s\n", refusal.c_str());
    return 2;
  }
  Runtime runtime(machine->platform());
  machine->onTerminationSignal([&runtime](int signal) {
    runtime.keyWatcher.requestStop(StopReason{StopKind::terminated, 0, signal});
  });
  machine->onOutputClosed([] { throw ProgramStop{StopReason{StopKind::outputClosed, 0, 0}, {}}; });
  int status = 0;
  try {
    runtime.start();
    runtime.pollBreak(0);
    runtime.console.clearScreen();
    runtime.console.setColor(30, 1);
    runtime.console.printText("blinking", ItemEnd::endLine);
    runtime.console.setColor(14, 1);
    for (long n = 0; entries < 0 || n < entries; ++n) {
      runtime.pollBreak(static_cast<std::uint16_t>(10 + n));
      const float value = runtime.inputNumber("Value", true);
      runtime.console.printNumber(value, ItemEnd::endLine);
    }
    endProgram();
  } catch (const ProgramStop& stop) {
    status = runtime.stop(stop);
  } catch (...) {
    machine->close();
    throw;
  }
  machine->close();
  return status;
}
