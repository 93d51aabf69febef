// Whole-process figures on a terminal: the program in a pseudo-terminal of
// 25 by 80, with this harness as the terminal.
//
//   terminal_timing startup RUNS REFERENCE FILE PROGRAM...
//       From the spawn to the title on the screen, RUNS times each, interleaved:
//       each PROGRAM on a terminal that answers the cursor and device-attributes
//       queries as xterm does and on one that answers nothing, and REFERENCE
//       FILE (a C program printing the bytes of FILE) on the first.
//   terminal_timing capture PROGRAM FILE
//       Writes the first screen that PROGRAM draws into FILE.
//   terminal_timing echo KEYS PROGRAM
//       At the windings question, types a digit KEYS times, one every 5 ms,
//       and measures each from the write of the key to the read of its echo.
//
// The title is found by its text, "Vornellumbrik v". Each run is ended with
// SIGTERM (by its pid) and waited for.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr std::string_view kTitle = "Vornellumbrik v";
constexpr std::string_view kWindingsPrompt = "\xd0\xb5? ";  // "...трансформаторе? "

double nowMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

enum class Answers { xterm, none };

// The program on a fresh pseudo-terminal, this process on its master side.
class Terminal {
 public:
  Terminal(std::vector<std::string> argv, Answers answers) : answers_(answers) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master_);
    unlockpt(master_);
    winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    const std::string slave = ptsname(master_);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened by the new session's leader: it becomes its controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    startedAt_ = nowMicroseconds();
    const int spawned = posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
      std::fprintf(stderr, "terminal_timing: cannot start %s: %s\n", args[0],
                   std::strerror(spawned));
      std::exit(1);
    }
  }

  ~Terminal() {
    kill(pid_, SIGTERM);
    // Read on while it ends, so that a program writing its last bytes is not
    // held by a full terminal.
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        close(master_);
        return;
      }
      pump(10);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(master_);
  }

  double startedAt() const { return startedAt_; }
  const std::string& output() const { return output_; }

  // Reads what has come within `timeoutMs`, answering the queries in it;
  // false when nothing came.
  bool pump(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char bytes[65536];
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) return false;
    output_.append(bytes, static_cast<std::size_t>(n));
    if (answers_ == Answers::xterm) answer();
    return true;
  }

  // Pumps until `text` stands in the output after `offset`; the time it was
  // read, or a negative number after `timeoutMs`.
  double waitFor(std::string_view text, std::size_t offset = 0, int timeoutMs = 5000) {
    const double deadline = nowMicroseconds() + timeoutMs * 1000.0;
    while (output_.find(text, offset) == std::string::npos) {
      if (nowMicroseconds() > deadline) return -1;
      pump(10);
    }
    return nowMicroseconds();
  }

  // Pumps until `byte` stands in the output after `offset` outside every
  // escape sequence (a cursor move has digits too); as waitFor.
  double waitForPlain(char byte, std::size_t offset, int timeoutMs) {
    const double deadline = nowMicroseconds() + timeoutMs * 1000.0;
    for (;;) {
      if (plainAt(byte, offset)) return nowMicroseconds();
      if (nowMicroseconds() > deadline) return -1;
      pump(10);
    }
  }

  // Reads until nothing more comes for `quietMs`.
  void settle(int quietMs) {
    while (pump(quietMs)) {
    }
  }

  void type(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::perror("terminal_timing: write");
    }
  }

 private:
  // xterm's answers to the cursor report and the device attributes; it does
  // not know the keyboard protocol query and says nothing to it.
  void answer() {
    std::size_t& from = scanned_;
    for (;;) {
      const std::size_t cursor = output_.find("\x1b[6n", from);
      const std::size_t attributes = output_.find("\x1b[c", from);
      const std::size_t next = std::min(cursor, attributes);
      if (next == std::string::npos) break;
      if (next == cursor) {
        type("\x1b[1;1R");
        from = cursor + 4;
      } else {
        type("\x1b[?62;22c");
        from = attributes + 3;
      }
    }
    // A query cut in two by the reads is found whole at the next one.
    constexpr std::size_t kLongestQuery = 4;
    if (output_.size() >= kLongestQuery) from = std::max(from, output_.size() - kLongestQuery + 1);
  }

  bool plainAt(char byte, std::size_t i) const {
    while (i < output_.size()) {
      const char c = output_[i++];
      if (c == byte) return true;
      if (c != '\x1b' || i >= output_.size()) continue;
      if (output_[i] == '[') {
        // CSI: parameters and intermediates up to the final byte.
        ++i;
        while (i < output_.size() && (output_[i] < 0x40 || output_[i] > 0x7E)) ++i;
      }
      ++i;
    }
    return false;
  }

  Answers answers_;
  int master_ = -1;
  pid_t pid_ = -1;
  double startedAt_ = 0;
  std::string output_;
  std::size_t scanned_ = 0;  // where the search for queries goes on
};

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[i];
}

// Microseconds from the spawn to the title; negative when it never came.
double startupOnce(const std::vector<std::string>& argv, Answers answers) {
  Terminal terminal(argv, answers);
  const double at = terminal.waitFor(kTitle);
  return at < 0 ? at : at - terminal.startedAt();
}

int startup(int runs, const std::string& reference, const std::string& file,
            const std::vector<std::string>& programs) {
  struct Case {
    std::string name;
    std::vector<std::string> argv;
    Answers answers;
    std::vector<double> microseconds;
  };
  std::vector<Case> cases{{"C reference", {reference, file}, Answers::xterm, {}}};
  for (const std::string& program : programs) {
    cases.push_back({program + " answering", {program}, Answers::xterm, {}});
    cases.push_back({program + " silent", {program}, Answers::none, {}});
  }
  for (Case& c : cases) startupOnce(c.argv, c.answers);  // warm the caches
  for (int r = 0; r < runs; ++r) {
    for (Case& c : cases) {
      const double us = startupOnce(c.argv, c.answers);
      if (us < 0) {
        std::fprintf(stderr, "terminal_timing: %s: no title\n", c.name.c_str());
        return 1;
      }
      c.microseconds.push_back(us);
    }
  }
  std::printf("%10s %10s %10s  %s\n", "median us", "p10 us", "p90 us", "terminal");
  for (const Case& c : cases) {
    std::printf("%10.0f %10.0f %10.0f  %s\n", quantile(c.microseconds, 0.5),
                quantile(c.microseconds, 0.1), quantile(c.microseconds, 0.9), c.name.c_str());
  }
  const double ref = quantile(cases[0].microseconds, 0.5);
  for (std::size_t i = 1; i + 1 < cases.size(); i += 2) {
    const double answering = quantile(cases[i].microseconds, 0.5);
    std::printf("%s: silent / answering %.2f, answering / C reference %.2f\n",
                programs[i / 2].c_str(), quantile(cases[i + 1].microseconds, 0.5) / answering,
                answering / ref);
  }
  return 0;
}

int capture(const std::string& program, const std::string& file) {
  Terminal terminal({program}, Answers::xterm);
  if (terminal.waitFor(kTitle) < 0) return 1;
  terminal.settle(100);
  std::ofstream(file, std::ios::binary) << terminal.output();
  return 0;
}

int echo(int keys, const std::string& program) {
  Terminal terminal({program}, Answers::xterm);
  if (terminal.waitFor(kTitle) < 0) return 1;
  terminal.settle(50);
  std::size_t seen = terminal.output().size();
  terminal.type("\r");
  if (terminal.waitFor(kWindingsPrompt, seen) < 0) return 1;
  terminal.settle(50);
  std::vector<double> microseconds;
  for (int k = 0; k < keys; ++k) {
    seen = terminal.output().size();
    const double typed = nowMicroseconds();
    terminal.type("1");
    const double echoed = terminal.waitForPlain('1', seen, 1000);
    if (echoed < 0) {
      std::fprintf(stderr, "terminal_timing: key %d: no echo\n", k);
      return 1;
    }
    microseconds.push_back(echoed - typed);
    terminal.settle(5);
  }
  std::printf("keys: %d\n", keys);
  std::printf("keystroke to echo: median %.0f us, p90 %.0f us, p99 %.0f us, max %.0f us\n",
              quantile(microseconds, 0.5), quantile(microseconds, 0.9),
              quantile(microseconds, 0.99), quantile(microseconds, 1.0));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  setenv("TERM", "xterm-256color", 1);
  unsetenv("COLORTERM");
  if (a.size() >= 5 && a[0] == "startup") {
    return startup(std::stoi(a[1]), a[2], a[3], {a.begin() + 4, a.end()});
  }
  if (a.size() == 3 && a[0] == "capture") return capture(a[1], a[2]);
  if (a.size() == 3 && a[0] == "echo") return echo(std::stoi(a[1]), a[2]);
  std::fprintf(stderr,
               "usage: terminal_timing startup RUNS REFERENCE FILE PROGRAM...\n"
               "       terminal_timing capture PROGRAM FILE\n"
               "       terminal_timing echo KEYS PROGRAM\n");
  return 2;
}
