// The entry point: the command line, the machine of this build, and the
// calculator on it.
#include <cstdio>

#include "console/program.h"
#include "dialogue/dialogue.h"
#include "open_machine.h"
#include "options.h"

int main(int argc, char** argv) {
  using namespace vornellumbrik;
  const CommandLine commandLine = parseCommandLine(argc, argv);
  if (commandLine.reply) return showReply(*commandLine.reply);
  platform::OpenResult<platform::Machine> machine = openMachine(commandLine.options);
  if (!machine) {
    std::fprintf(stderr, "vornellumbrik: %s\n", machine.refusal().c_str());
    return 2;
  }
  return runProgram(*machine, runDialogue);
}
