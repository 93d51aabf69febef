// The entry point: the start-up steps in their order, the dialogue, and the
// stop sequence with its exit status.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "console/arithmetic.h"
#include "console/runtime.h"
#include "dialogue/dialogue.h"
#include "options.h"
#include "platform/posix/posix_machine.h"

using namespace vornellumbrik;

int main(int argc, char** argv) {
  const CommandLine commandLine = parseCommandLine(argc, argv);
  if (commandLine.reply) return showReply(*commandLine.reply);

  // The arithmetic settings come first: NO87 selects the software path, and
  // its value is echoed before the dialogue's first statement.
  const std::optional<std::string> echo = establishArithmetic(std::getenv("NO87"));

  // The terminal, the keyboard, the streams and the sound device; a terminal
  // too small for the console is refused before anything is drawn.
  std::string refusal;
  std::unique_ptr<platform::PosixMachine> machine =
      platform::PosixMachine::open(refusal, commandLine.options.outputCharset);
  if (!machine) {
    std::fprintf(stderr, "vornellumbrik: %s\n", refusal.c_str());
    return 2;
  }
  Runtime runtime(machine->platform());
  runtime.handBackPlatform = [&machine] { machine->close(); };
  machine->onTerminationSignal([&runtime](int signal) {
    runtime.keyWatcher.requestStop(StopReason{StopKind::terminated, 0, signal});
  });
  machine->onOutputClosed([] { throw ProgramStop{StopReason{StopKind::outputClosed, 0, 0}, {}}; });
  int status = 0;
  try {
    // The tone queue block, the console and redirection checks, the break
    // setting and the hooks, startConsole.
    runtime.start();
    // The NO87 echo goes to standard output before the dialogue's first
    // statement; it is written once the console knows whether that output is
    // the screen (where the dialogue's first clear removes it) or a file.
    if (echo) {
      const std::string line = *echo + "\r\n";
      runtime.console.writeStandardOutput(line);
    }
    // The dialogue ends only by a stop.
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
