// Whole processes against each other: each command is started in turn, again
// and again (interleaved, so that a busy moment of the machine falls on all of
// them alike), with standard input from a file and standard output to
// /dev/null; prints the median wall time of each, from the spawn to the end of
// the wait, its spread and its ratio to the first command; then its peak
// memory, the resident set's high-water mark (VmHWM) read as it exits.
//
//   process_timing RUNS INPUT NAME=COMMAND [ARGUMENTS...] ; NAME=COMMAND ...
//
// The commands are separated by a lone ";" argument (quote it in a shell).
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/child_process.h"

using vornellumbrik::test::ChildOptions;
using vornellumbrik::test::ChildProcess;
using vornellumbrik::test::Stream;

namespace {

struct Command {
  std::string name;
  std::vector<std::string> argv;
  std::vector<double> microseconds;
  std::vector<long> peakKiB;
};

ChildOptions optionsFor(const char* input, bool measurePeakMemory) {
  return {.inheritEnvironment = true,
          .input = Stream::readFrom(input),
          .output = Stream::null(),
          .error = Stream::inherited(),
          .measurePeakMemory = measurePeakMemory};
}

// Waits for the end of a run; false when it did not exit by itself.
bool ended(ChildProcess& child, const Command& command) {
  if (!child.wait(std::chrono::minutes(1)) || !WIFEXITED(*child.waitStatus())) {
    std::fprintf(stderr, "process_timing: %s did not exit\n", command.argv[0].c_str());
    return false;
  }
  return true;
}

// One run; false when the command could not be started or failed.
bool runOnce(Command& command, const char* input) {
  try {
    ChildProcess child(command.argv, optionsFor(input, false));
    if (!ended(child, command)) return false;
    const auto end = std::chrono::steady_clock::now();
    command.microseconds.push_back(
        std::chrono::duration<double, std::micro>(end - child.startedAt()).count());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "process_timing: %s\n", e.what());
    return false;
  }
}

// One run traced to its exit, to read its peak memory there. (The rusage of
// a wait will not do: a child counts its parent's memory at exec.)
bool measureMemory(Command& command, const char* input) {
  try {
    ChildProcess child(command.argv, optionsFor(input, true));
    if (!ended(child, command) || !child.peakResidentKiB()) return false;
    command.peakKiB.push_back(*child.peakResidentKiB());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "process_timing: %s\n", e.what());
    return false;
  }
}

template <typename T>
T quantile(std::vector<T> values, double q) {
  std::sort(values.begin(), values.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[i];
}

std::vector<Command> parseCommands(int argc, char** argv) {
  std::vector<Command> commands;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == ";") continue;
    const bool starts = i == 3 || std::string(argv[i - 1]) == ";";
    if (starts) {
      const std::size_t eq = a.find('=');
      if (eq == std::string::npos) {
        std::fprintf(stderr, "process_timing: %s: NAME=COMMAND expected\n", a.c_str());
        std::exit(2);
      }
      commands.push_back({a.substr(0, eq), {a.substr(eq + 1)}, {}, {}});
    } else {
      commands.back().argv.push_back(a);
    }
  }
  return commands;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: process_timing RUNS INPUT NAME=COMMAND [ARGS...] [';' ...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* input = argv[2];
  std::vector<Command> commands = parseCommands(argc, argv);
  // One unmeasured run each: the caches warm, and a command that fails is
  // found before the measurement.
  for (Command& c : commands) {
    if (!runOnce(c, input)) return 1;
    c.microseconds.clear();
  }
  for (int r = 0; r < runs; ++r) {
    for (Command& c : commands) {
      if (!runOnce(c, input)) return 1;
    }
  }
  for (int r = 0; r < 5; ++r) {
    for (Command& c : commands) {
      if (!measureMemory(c, input)) return 1;
    }
  }
  const double base = quantile(commands.front().microseconds, 0.5);
  std::printf("%-16s %10s %10s %10s %10s %8s\n", "command", "median us", "p10 us", "p90 us",
              "peak KiB", "ratio");
  for (const Command& c : commands) {
    const double median = quantile(c.microseconds, 0.5);
    std::printf("%-16s %10.0f %10.0f %10.0f %10ld %8.2f\n", c.name.c_str(), median,
                quantile(c.microseconds, 0.1), quantile(c.microseconds, 0.9),
                quantile(c.peakKiB, 0.5), median / base);
  }
  return 0;
}
