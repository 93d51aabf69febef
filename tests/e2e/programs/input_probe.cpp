// A small program on the real platform for the end-to-end tests: it clears
// the screen, shows one blinking line, then asks for numbers with the line
// editor in yellow on blue and prints each value it got, as many times as its
// first argument says (without one: until a stop).
#include <cstdio>
#include <cstdlib>

#include "console/program.h"
#include "platform/posix/posix_machine.h"

using namespace vornellumbrik;

int main(int argc, char** argv) {
  const long entries = argc > 1 ? std::strtol(argv[1], nullptr, 10) : -1;
  platform::OpenResult<platform::PosixMachine> machine = platform::PosixMachine::open();
  if (!machine) {
    std::fprintf(stderr, "input_probe: %s\n", machine.refusal().c_str());
    return 2;
  }
  return runProgram(*machine, [entries](Runtime& runtime) {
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
  });
}
