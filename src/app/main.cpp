// The entry point: the command line, the hand-over of a run that is another
// program's, the machine of this build, and the calculator on it.
#include <cstdio>

#include "app/machine.h"
#include "app/options.h"
#include "console/program.h"
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
  using namespace vornellumbrik;
  const CommandLine commandLine = parseCommandLine(argc, argv);
  if (commandLine.reply) return showReply(*commandLine.reply);
  if (const std::optional<int> status = handOver(commandLine.options)) return *status;
  platform::OpenResult<platform::Machine> machine = openMachine(commandLine.options);
  if (!machine) {
    std::fprintf(stderr, "vornellumbrik: %s\n", machine.refusal().c_str());
    return 2;
  }
  return runProgram(*machine, runDialogue);
}
