// The entry point: the machine of a POSIX system, and the calculator on it.
#include <cstdio>

#include "console/program.h"
#include "dialogue/dialogue.h"
#include "options.h"
#include "platform/posix/posix_machine.h"

int main(int argc, char** argv) {
  using namespace vornellumbrik;
  const CommandLine commandLine = parseCommandLine(argc, argv);
  if (commandLine.reply) return showReply(*commandLine.reply);
  platform::OpenResult<platform::PosixMachine> machine =
      platform::PosixMachine::open(commandLine.options.outputCharset);
  if (!machine) {
    std::fprintf(stderr, "vornellumbrik: %s\n", machine.refusal().c_str());
    return 2;
  }
  return runProgram(*machine, runDialogue);
}
