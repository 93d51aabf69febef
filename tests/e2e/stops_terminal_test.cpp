// The terminal is given back exactly as it was found on every way out: the
// program runs in a pseudo-terminal read through libvterm, and is stopped at
// random moments by the signals a user or the system sends; afterwards the
// line discipline's modes, the cursor, the colours, the scroll region, the
// cursor shape and the keyboard protocol must be as before the start.
//
// VORNELLUMBRIK_RANDOM_STOPS sets how many random stops to run (default 24).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "support/pty_terminal.h"

namespace {

using namespace std::chrono_literals;
using vornellumbrik::test::PtyTerminal;

// Reads and emulates what the program writes for `length`, whatever comes.
void pump(PtyTerminal& run, std::chrono::milliseconds length) {
  run.waitUntil([] { return false; }, length);
}

// Waits for the end; the wait status, or nothing when it did not come.
std::optional<int> waitExit(PtyTerminal& run, std::chrono::milliseconds timeout) {
  run.waitForExit(timeout);
  return run.waitStatus();
}

int randomStopCount() {
  const char* n = std::getenv("VORNELLUMBRIK_RANDOM_STOPS");
  return n != nullptr ? std::atoi(n) : 24;
}

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

TEST(StopsTerminal, TheCheckSeesEachWayToLeaveTheTerminalUntidy) {
  struct Case {
    const char* leaves;
    const char* script;
    const char* difference;
  };
  const Case cases[] = {
      {"nothing", "printf 'tidy'", ""},
      {"raw mode", "stty raw -echo", "input modes differ"},
      {"no echo", "stty -echo", "local modes differ"},
      {"a hidden cursor", "printf '\\033[?25l'", "cursor hidden"},
      {"a scroll region", "printf '\\033[1;24r'", "scroll region not reset"},
      {"a colour", "printf '\\033[33;44m'", "colours not reset"},
      {"blinking", "printf '\\033[5m'", "attributes not reset"},
      {"a cursor shape", "printf '\\033[4 q'", "cursor shape 4 left"},
      {"the keyboard protocol", "printf '\\033[>1u'", "keyboard protocol left pushed"},
      {"bracketed paste", "printf '\\033[?2004h'", "private mode 2004 left on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaves);
    PtyTerminal run({"/bin/sh", "-c", c.script});
    ASSERT_TRUE(waitExit(run, 5s).has_value());
    const std::string differences = run.differencesFromFound();
    if (*c.difference == '\0') {
      EXPECT_EQ(differences, "");
    } else {
      EXPECT_NE(differences.find(c.difference), std::string::npos) << differences;
    }
  }
}

TEST(StopsTerminal, GivenBackAsFoundAfterRandomStops) {
  const int count = randomStopCount();
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  // What stops the run: a signal, Ctrl+Pause through the keyboard protocol,
  // the dialogue's own end (2 at the title), or a fatal error (an overflow).
  constexpr int kCtrlPause = 0;
  constexpr int kNormalEnd = -1;
  constexpr int kFatal = -2;
  const int kinds[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, kCtrlPause, kNormalEnd, kFatal};
  auto kindName = [](int kind) -> std::string {
    switch (kind) {
      case kCtrlPause:
        return "Ctrl+Pause";
      case kNormalEnd:
        return "the normal end";
      case kFatal:
        return "an overflow";
      default:
        return strsignal(kind);
    }
  };
  int asFound = 0;
  for (int i = 0; i < count; ++i) {
    const int kind = kinds[random() % std::size(kinds)];
    const bool protocol = kind == kCtrlPause || random() % 2 == 0;
    // Early: the stop may come before the program is up; any end will do
    // then, but the terminal must still be as found.
    const bool byDialogue = kind == kNormalEnd || kind == kFatal;
    const bool early = !byDialogue && random() % 8 == 0;
    const auto delay = std::chrono::milliseconds(random() % 400);
    // 0 nothing, 1 "12", 2 a rejected 0 and its tone
    const int typing = byDialogue ? 0 : static_cast<int>(random() % 3);
    const bool waits = kind == SIGINT || kind == kCtrlPause || kind == kFatal;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(i) + ": " +
                 kindName(kind) + " after " + std::to_string(delay.count()) + " ms" +
                 (early ? " from the start" : "") +
                 (typing == 1   ? " after typing 12"
                  : typing == 2 ? " during the error tone"
                                : "") +
                 (protocol ? ", keyboard protocol" : ""));
    PtyTerminal run({VORNELLUMBRIK_BINARY}, {.kittyKeyboard = protocol});
    if (!early) {
      ASSERT_TRUE(run.waitForText("ENTER", 10s)) << run.screenText();
      if (typing == 1) run.send("12");
      if (typing == 2) run.send("1\r0\r");
    }
    pump(run, delay);
    int expected = 128 + kind;
    if (kind == kCtrlPause) {
      run.send("\x1b[57362;5u");
      expected = 130;
    } else if (kind == kNormalEnd) {
      run.send("2\r");
      expected = 0;
    } else if (kind == kFatal) {
      run.send("1\r220\r1E+20\r1E+20\r");
      expected = 6;
    } else {
      run.signal(kind);
      if (kind == SIGINT) expected = 130;
    }
    if (waits) {
      // A break or a fatal error waits for a key on the console; give it
      // one, or stop it with a signal.
      if (run.waitForText("Hit any key to return to system", 6s)) {
        // A key typed during the short pause before the wait is discarded.
        pump(run, std::chrono::milliseconds(350 + random() % 300));
        if (random() % 4 == 0) {
          run.signal(SIGTERM);
          expected = 128 + SIGTERM;
        } else {
          run.send("x");
        }
      }
    }
    std::optional<int> status = waitExit(run, 6s);
    if (!status) {
      ADD_FAILURE() << "the program did not end\n" << run.screenText();
      run.signal(SIGKILL);
      status = waitExit(run, 2s);
    }
    ASSERT_TRUE(status.has_value());
    if (!early) {
      EXPECT_EQ(describe(*status), describe(expected << 8)) << run.screenText();
    }
    const std::string differences = run.differencesFromFound();
    EXPECT_EQ(differences, "") << describe(*status) << "\n" << run.screenText();
    if (differences.empty()) ++asFound;
  }
  std::printf("terminal given back as found after %d of %d random stops\n", asFound, count);
}

}  // namespace
