// A small program on the real platform for the crash tests: it shows an entry
// line as the calculator does, and once a number is entered it crashes as its
// argument says: "segv" (a write to a page it may not write), "bus" (a read
// past the end of a mapped file), "fpe" (a division by zero with the
// processor's exception unmasked), "ill" (an instruction that is none),
// "abort"; "wait" only waits for a signal. With "first" before it, it does
// the same before it opens anything at all (no handler of its own, the
// terminal untouched): what the system makes of that crash, for the tests to
// compare with.
#include <fenv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/program.h"
#include "platform/posix/posix_machine.h"

using namespace vornellumbrik;

namespace {

[[noreturn]] void crash(std::string_view how) {
  if (how == "segv") {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
  } else if (how == "bus") {
    std::FILE* file = std::tmpfile();
    void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0);
    [[maybe_unused]] const char c = *static_cast<volatile char*>(page);
  } else if (how == "fpe") {
    feenableexcept(FE_DIVBYZERO);
    // Both volatile: an optimiser drops a division whose result is unused.
    volatile double zero = 0.0;
    [[maybe_unused]] volatile double r = 1.0 / zero;
  } else if (how == "ill") {
    __builtin_trap();
  } else if (how == "abort") {
    std::abort();
  } else if (how == "wait") {
    for (;;) ::pause();
  }
  std::fprintf(stderr, "crash_probe: it did not crash (%.*s)\n", static_cast<int>(how.size()),
               how.data());
  std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "first") == 0) crash(argv[2]);
  if (argc != 2) {
    std::fputs("usage: crash_probe [first] segv|bus|fpe|ill|abort|wait\n", stderr);
    return 2;
  }
  const std::string_view how = argv[1];
  platform::OpenResult<platform::PosixMachine> machine = platform::PosixMachine::open();
  if (!machine) {
    std::fprintf(stderr, "crash_probe: %s\n", machine.refusal().c_str());
    return 2;
  }
  return runProgram(*machine, [how](Runtime& runtime) {
    runtime.pollBreak(0);
    runtime.console.clearScreen();
    runtime.console.setColor(14, 1);
    runtime.inputNumber("Value", true);
    crash(how);
  });
}
