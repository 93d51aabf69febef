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
// SIGTERM (by its pid) and waited for. The terminal is xterm-256color, its
// entry the tests' own.
#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_terminal.h"

using vornellumbrik::test::PtyTerminal;

namespace {

constexpr std::string_view kTitle = "Vornellumbrik v";
constexpr std::string_view kWindingsPrompt = "\xd0\xb5? ";  // "...трансформаторе? "

double nowMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double microsecondsOf(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::micro>(t.time_since_epoch()).count();
}

enum class Answers { xterm, none };

// The program on a fresh pseudo-terminal of 25 by 80 (the tests' harness),
// this process on its master side: a terminal that answers the cursor
// report and the device attributes (and not the keyboard protocol's query),
// or one that answers nothing.
class Terminal {
 public:
  Terminal(const std::vector<std::string>& argv, Answers answers)
      : term_(argv, {.answerQueries = answers == Answers::xterm}) {}

  ~Terminal() {
    term_.signal(SIGTERM);
    // Read on while it ends, so that a program writing its last bytes is not
    // held by a full terminal.
    term_.waitForExit(std::chrono::seconds(2));
  }

  // steady_clock's microseconds, as nowMicroseconds counts them.
  double startedAt() const { return microsecondsOf(term_.startedAt()); }
  const std::string& output() const { return term_.output(); }

  // Pumps until `text` stands in the output after `offset`; the time it was
  // read (before the emulator took it), or a negative number after
  // `timeoutMs`.
  double waitFor(std::string_view text, std::size_t offset = 0, int timeoutMs = 5000) {
    const double deadline = nowMicroseconds() + timeoutMs * 1000.0;
    while (output().find(text, offset) == std::string::npos) {
      if (nowMicroseconds() > deadline) return -1;
      term_.pump(std::chrono::milliseconds(10));
    }
    return microsecondsOf(term_.lastReadAt());
  }

  // Pumps until `byte` stands in the output after `offset` outside every
  // escape sequence (a cursor move has digits too); as waitFor.
  double waitForPlain(char byte, std::size_t offset, int timeoutMs) {
    const double deadline = nowMicroseconds() + timeoutMs * 1000.0;
    for (;;) {
      if (plainAt(byte, offset)) return microsecondsOf(term_.lastReadAt());
      if (nowMicroseconds() > deadline) return -1;
      term_.pump(std::chrono::milliseconds(10));
    }
  }

  // Reads until nothing more comes for `quietMs`.
  void settle(int quietMs) { term_.settle(std::chrono::milliseconds(quietMs)); }

  void type(std::string_view bytes) { term_.send(bytes); }

 private:
  bool plainAt(char byte, std::size_t i) const {
    const std::string& out = output();
    while (i < out.size()) {
      const char c = out[i++];
      if (c == byte) return true;
      if (c != '\x1b' || i >= out.size()) continue;
      if (out[i] == '[') {
        // CSI: parameters and intermediates up to the final byte.
        ++i;
        while (i < out.size() && (out[i] < 0x40 || out[i] > 0x7E)) ++i;
      }
      ++i;
    }
    return false;
  }

  PtyTerminal term_;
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
