// The entry point: the start-up steps in their order, the dialogue, and the
// stop sequence with its exit status.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "console/arithmetic.h"
#include "console/runtime.h"
#include "dialogue/dialogue.h"
#include "platform/posix/posix_machine.h"

using namespace vornellumbrik;

int main() {
  const std::optional<std::string> echo = establishArithmetic(std::getenv("NO87"));

  std::string refusal;
  std::unique_ptr<platform::PosixMachine> machine = platform::PosixMachine::open(refusal);
  if (!machine) {
    std::fprintf(stderr, "vornellumbrik: %s\n", refusal.c_str());
    return 2;
  }
  Runtime runtime(machine->platform());
  machine->onTerminationSignal([&runtime](int signal) {
    runtime.keyEvents.requestStop(StopReason{StopKind::terminated, 0, signal});
  });
  machine->onOutputClosed([] { throw ProgramStop{StopReason{StopKind::outputClosed, 0, 0}, {}}; });
  int status = 0;
  try {
    if (echo) {
      const std::string line = *echo + "\r\n";
      runtime.console.writeStandardOutput(line);
    }
    runtime.start();
    runDialogue(runtime);
  } catch (const ProgramStop& stop) {
    status = runtime.stop(stop);
  } catch (const std::bad_alloc&) {
    status = runtime.stop(ProgramStop{StopReason{StopKind::fatalError, kOutOfMemory, 0}, {}});
  } catch (...) {
    // A fault of the program itself: the terminal is still given back.
    machine->close();
    throw;
  }
  machine->close();
  return status;
}
