// The stand-in lp's two scripts, and the file they write.
#include "sdl/support/stand_in_printer.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vornellumbrik::test {

StandInPrinter::StandInPrinter(Lp lp) : lp_(lp) {
  std::ofstream script(directory_.file("lp"));
  if (lp == Lp::taking) {
    // cat returns only when the input closes, so a job still being fed shows in the file without
    // its end line.
    script << "#!/bin/sh\nprintf 'job %s\\n' \"$*\" >> '" << jobs() << "'\ncat >> '" << jobs()
           << "'\necho end >> '" << jobs() << "'\n";
  } else {
    // exec puts sleep in the shell's place under the same process id, so the id written by $$ is
    // the one to kill.
    script << "#!/bin/sh\necho $$ > '" << jobs() << "'\nexec sleep 600\n";
  }
  script.close();
  ::chmod(directory_.file("lp").c_str(), 0755);
}

StandInPrinter::~StandInPrinter() {
  // The test for more than 0 matters: kill with 0 would signal the test's own process group.
  if (const pid_t hanging = hangingPid(); hanging > 0) ::kill(hanging, SIGKILL);
}

std::string StandInPrinter::printed() const {
  std::ifstream in(jobs());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

pid_t StandInPrinter::hangingPid() const {
  if (lp_ != Lp::hanging) return 0;
  // A file missing or still empty reads as empty text, which atol turns into 0.
  return static_cast<pid_t>(std::atol(printed().c_str()));
}

}  // namespace vornellumbrik::test
