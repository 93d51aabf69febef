// A crash on a terminal gives the terminal back: a real fault at an entry
// line (a write to a page it may not write, a read past a mapped file's end,
// a division by zero the processor traps, an instruction that is none, an
// abort), or a crash signal sent with kill. The terminal is then as it was
// found: modes, cursor (shape, colour, shown), colours, scroll region,
// keyboard protocol; and the process ends by the same signal, its core dump
// as it would have been without the program's handler (the same program
// crashing before it opens anything, with cores allowed in a folder of the
// test's own).
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

const std::string kProbe = std::string(VORNELLUMBRIK_TEST_PROGRAMS) + "/crash_probe";

// The sanitizers' own handlers of these signals off, where the program has
// them, so that what is tested is the program's.
const std::string kNoSanitizerHandlers =
    "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";

// A folder of the test's own where cores may be written; removed with them.
class CoreFolder {
 public:
  CoreFolder() {
    std::string path = testing::TempDir() + "crash_signals_XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = path;
  }
  ~CoreFolder() { std::filesystem::remove_all(path_); }
  CoreFolder(const CoreFolder&) = delete;
  CoreFolder& operator=(const CoreFolder&) = delete;

  // `argv` run in the folder, cores allowed as far as the system lets them.
  std::vector<std::string> run(const std::vector<std::string>& argv) const {
    std::vector<std::string> shell{
        "/bin/sh", "-c", "cd \"$0\" && { ulimit -c unlimited 2>/dev/null; exec \"$@\"; }", path_};
    shell.insert(shell.end(), argv.begin(), argv.end());
    return shell;
  }

 private:
  std::string path_;
};

std::string describe(int status) {
  if (WIFSIGNALED(status)) {
    return std::string("killed by ") + strsignal(WTERMSIG(status)) +
           (WCOREDUMP(status) ? ", core dumped" : "");
  }
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

// How the system ends the probe for this crash when the program has no
// handler of its own (`how` as crash_probe takes it; a signal sent while
// it waits when `signal` is given).
int referenceStatus(const CoreFolder& folder, const std::string& how, int signal = 0) {
  PtyTerminal run(folder.run({kProbe, "first", how}), {.environment = {kNoSanitizerHandlers}});
  if (signal != 0) {
    run.settle(100ms, 500ms);
    run.signal(signal);
  }
  EXPECT_TRUE(run.waitForExit(10s)) << "the reference run did not end";
  return run.waitStatus().value_or(-1);
}

// The probe at its entry line, on a terminal that answers for its cursor's
// shape and colour and knows the keyboard protocol: the run has changed
// everything it can.
PtyOptions heldTerminal() {
  return {.kittyKeyboard = true,
          .environment = {kNoSanitizerHandlers},
          .cursorShape = 4,
          .cursorColour = "rgb:1234/5678/9abc"};
}

void expectGivenBackAndDeadOf(PtyTerminal& term, int signal, int reference) {
  ASSERT_TRUE(term.waitForExit(10s)) << "still running";
  const int status = *term.waitStatus();
  ASSERT_TRUE(WIFSIGNALED(status)) << describe(status);
  EXPECT_EQ(WTERMSIG(status), signal) << describe(status);
  EXPECT_EQ(WCOREDUMP(status), WCOREDUMP(reference))
      << describe(status) << "; without the handler: " << describe(reference);
  EXPECT_EQ(term.cursor().column, 1) << "the shell's prompt would follow the program's text";
  EXPECT_EQ(term.differencesFromFound(), "");
}

struct Crash {
  std::string how;
  int signal;
};

void PrintTo(const Crash& crash, std::ostream* out) {
  *out << crash.how;
}

class RealCrash : public ::testing::TestWithParam<Crash> {};

TEST_P(RealCrash, GivesTheTerminalBackAndEndsByItsSignal) {
  const CoreFolder folder;
  const int reference = referenceStatus(folder, GetParam().how);
  ASSERT_TRUE(WIFSIGNALED(reference)) << describe(reference);
  ASSERT_EQ(WTERMSIG(reference), GetParam().signal) << describe(reference);

  PtyTerminal term(folder.run({kProbe, GetParam().how}), heldTerminal());
  ASSERT_TRUE(term.waitForText("Value? ")) << term.screenText();
  ASSERT_TRUE(term.waitUntil([&] { return !term.keyboardFlagStack().empty(); }));
  ASSERT_TRUE(term.waitUntil([&] { return term.cursor().look == CursorLook::underline; }));
  term.send("5\r");
  expectGivenBackAndDeadOf(term, GetParam().signal, reference);
}

INSTANTIATE_TEST_SUITE_P(Faults, RealCrash,
                         ::testing::Values(Crash{"segv", SIGSEGV}, Crash{"bus", SIGBUS},
                                           Crash{"fpe", SIGFPE}, Crash{"ill", SIGILL},
                                           Crash{"abort", SIGABRT}),
                         [](const auto& p) { return p.param.how; });

class SentCrashSignal : public ::testing::TestWithParam<Crash> {};

TEST_P(SentCrashSignal, GivesTheTerminalBackAndEndsByItsSignal) {
  const CoreFolder folder;
  const int reference = referenceStatus(folder, "wait", GetParam().signal);
  ASSERT_TRUE(WIFSIGNALED(reference)) << describe(reference);

  PtyTerminal term(folder.run({kProbe, "wait"}), heldTerminal());
  ASSERT_TRUE(term.waitForText("Value? ")) << term.screenText();
  ASSERT_TRUE(term.waitUntil([&] { return !term.keyboardFlagStack().empty(); }));
  ASSERT_TRUE(term.waitUntil([&] { return term.cursor().look == CursorLook::underline; }));
  term.send("12");
  ASSERT_TRUE(term.waitForText("Value? 12"));
  term.signal(GetParam().signal);
  expectGivenBackAndDeadOf(term, GetParam().signal, reference);
}

INSTANTIATE_TEST_SUITE_P(Kill, SentCrashSignal,
                         ::testing::Values(Crash{"SEGV", SIGSEGV}, Crash{"BUS", SIGBUS},
                                           Crash{"FPE", SIGFPE}, Crash{"ILL", SIGILL},
                                           Crash{"ABRT", SIGABRT}, Crash{"TRAP", SIGTRAP},
                                           Crash{"SYS", SIGSYS}),
                         [](const auto& p) { return p.param.how; });

}  // namespace
}  // namespace vornellumbrik::test
