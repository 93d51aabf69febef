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
#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string name;
  std::vector<std::string> argv;
  std::vector<double> microseconds;
  std::vector<long> peakKiB;
};

std::vector<char*> argumentsOf(Command& command) {
  std::vector<char*> argv;
  for (std::string& a : command.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

double nowMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// One run; false when the command could not be started or failed.
bool runOnce(Command& command, const char* input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = argumentsOf(command);
  const double start = nowMicroseconds();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "process_timing: cannot start %s: %s\n", argv[0], std::strerror(spawned));
    return false;
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  const double end = nowMicroseconds();
  if (!WIFEXITED(status)) {
    std::fprintf(stderr, "process_timing: %s did not exit\n", argv[0]);
    return false;
  }
  command.microseconds.push_back(end - start);
  return true;
}

// The VmHWM line of /proc/PID/status, in KiB.
long highWaterKiB(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(f);
  return kib;
}

// One run under ptrace, stopped as it exits to read its peak memory. (The
// rusage of a wait will not do: a child counts its parent's memory at exec.)
bool measureMemory(Command& command, const char* input) {
  std::vector<char*> argv = argumentsOf(command);
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(input, O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return false;  // at the exec
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  long peak = -1;
  for (;;) {
    if (waitpid(child, &status, 0) != child) return false;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    int pass = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = highWaterKiB(child);
    } else if (WIFSTOPPED(status)) {
      pass = WSTOPSIG(status);  // a signal of its own: handed on
    }
    ptrace(PTRACE_CONT, child, nullptr, pass);
  }
  if (peak < 0) return false;
  command.peakKiB.push_back(peak);
  return true;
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
