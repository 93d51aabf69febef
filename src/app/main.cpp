// The entry point: the command line, the hand-over of a run that is another
// program's, the machine of this build, and the calculator on it. A machine
// that cannot be built is a refusal in one line and status 2; nothing is
// thrown past here (withLastResort).
#include <cstdio>

#include "app/last_resort.h"
#include "app/machine.h"
#include "app/options.h"
#include "console/program.h"
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
  using namespace vornellumbrik;
  return withLastResort([argc, argv] {
    const CommandLine commandLine = parseCommandLine(argc, argv, buildHelp());
    if (commandLine.reply) return showReply(*commandLine.reply);
    if (const std::optional<int> status = handOver(commandLine.options)) return *status;
    platform::OpenResult<platform::Machine> machine = openMachine(commandLine.options);
    if (!machine) {
      std::fprintf(stderr, "vornellumbrik: %s\n", machine.refusal().c_str());
      return kCommandLineErrorStatus;
    }
    return runProgram(*machine, runDialogue);
  });
}
