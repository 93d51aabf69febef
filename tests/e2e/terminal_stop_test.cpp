// Stops from outside (SIGTSTP) and continues (SIGCONT) on a terminal, as
// fast as a script or a busy system sends them, to a shell's job and to a
// program that its terminal started (the session's leader, in a group where
// the kernel drops SIGTSTP's stop): a stop that a continue has already
// overtaken is not acted on, so the run goes on; after a storm of the two the
// run is as the last one says, running with the terminal taken, or stopped
// with it given back; and it is never stopped with the terminal raw.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

const std::string kProbe = std::string(VORNELLUMBRIK_TEST_PROGRAMS) + "/input_probe";

// The probe answers: what is typed now shows in its entry.
void expectRunning(PtyTerminal& term, std::string& typed, char next) {
  typed += next;
  term.send(std::string(1, next));
  ASSERT_TRUE(term.waitForText("Value? " + typed, 5s))
      << (term.stopped() ? "stopped" : "not answering") << "\n"
      << term.screenText();
  EXPECT_FALSE(term.stopped());
  EXPECT_NE(term.terminalModes(), term.initialModes()) << "the terminal was not taken again";
}

std::string runName(bool shellJob) {
  return shellJob ? "ShellJob" : "SessionLeader";
}

class TerminalStop : public ::testing::TestWithParam<bool> {};

// The continue comes at once, or a moment later: while the run has only seen
// the stop, or is giving the terminal back for it, or is about to stop.
TEST_P(TerminalStop, AStopThatAContinueHasOvertakenIsNotActedOn) {
  PtyTerminal term({kProbe}, {.shellJob = GetParam()});
  ASSERT_TRUE(term.waitForText("Value? "));
  std::string typed;
  for (int round = 0; round < 50; ++round) {
    const auto gap = std::chrono::microseconds(round * 10);
    SCOPED_TRACE("round " + std::to_string(round) + ", the continue " +
                 std::to_string(gap.count()) + " us after the stop");
    term.signal(SIGTSTP);
    std::this_thread::sleep_for(gap);
    term.signal(SIGCONT);
    expectRunning(term, typed, static_cast<char>('0' + round % 10));
    if (HasFatalFailure()) return;
  }
}

// After a storm the run is as the last signal says: running with the
// terminal taken after a continue; stopped after a stop, with the terminal
// given back as it was found (modes, keyboard protocol, cursor). For the
// session's leader only the stop: there the stop is SIGSTOP's, and a
// continue that comes in the microseconds before it is lost to it.
TEST_P(TerminalStop, AfterAStormTheLastSignalDecides) {
  PtyTerminal term({kProbe}, {.kittyKeyboard = true, .shellJob = GetParam()});
  ASSERT_TRUE(term.waitForText("Value? "));
  ASSERT_TRUE(term.waitUntil([&] { return !term.keyboardFlagStack().empty(); }));
  std::string typed;
  const std::vector<bool> storms =
      GetParam() ? std::vector<bool>{false, true, false, true} : std::vector<bool>{true, true};
  for (const bool endsStopped : storms) {
    SCOPED_TRACE(endsStopped ? "the storm ends with a stop" : "the storm ends with a continue");
    for (int i = 0; i < 200; ++i) term.signal(i % 2 == 0 ? SIGTSTP : SIGCONT);
    if (endsStopped) term.signal(SIGTSTP);
    if (!endsStopped) {
      expectRunning(term, typed, '7');
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_FALSE(term.keyboardFlagStack().empty())
          << "the keyboard protocol was not pushed again";
      continue;
    }
    ASSERT_TRUE(term.waitUntil([&] { return term.stopped(); }, 10s)) << "not stopped";
    // Stopped with everything given back: whatever came out before the stop.
    term.settle(50ms, 1s);
    EXPECT_EQ(term.terminalModes(), term.initialModes()) << "stopped with the terminal raw";
    EXPECT_TRUE(term.keyboardFlagStack().empty());
    EXPECT_TRUE(term.cursor().visible);
    term.signal(SIGCONT);
    expectRunning(term, typed, '8');
    ASSERT_FALSE(HasFatalFailure());
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, TerminalStop, ::testing::Bool(),
                         [](const auto& p) { return runName(p.param); });

}  // namespace
}  // namespace vornellumbrik::test
