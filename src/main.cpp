// The entry point: the machine of a POSIX system, and the calculator on it.
#include <cstdio>

#include "console/program.h"
#include "dialogue/dialogue.h"
#include "platform/posix/posix_machine.h"

int main() {
  using namespace vornellumbrik;
  platform::OpenResult<platform::PosixMachine> machine = platform::PosixMachine::open();
  if (!machine) {
    std::fprintf(stderr, "vornellumbrik: %s\n", machine.refusal().c_str());
    return 2;
  }
  return runProgram(*machine, runDialogue);
}
