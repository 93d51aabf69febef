// Every signal whose default action ends a process, and that can be caught,
// ends a run of the calculator as a stop of its own: with the exit status
// 128 + the signal (an exit, not a death by the signal), and on a terminal
// with the terminal given back as it was found, modes, keyboard protocol,
// cursor and colours; in a batch run as well, where no thread watches.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/support/held_batch_run.h"
#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

struct Signal {
  int number;
  std::string name;
};

std::vector<Signal> terminatingSignals() {
  std::vector<Signal> signals{
      {SIGTERM, "TERM"},     {SIGHUP, "HUP"},     {SIGQUIT, "QUIT"},     {SIGUSR1, "USR1"},
      {SIGUSR2, "USR2"},     {SIGALRM, "ALRM"},   {SIGVTALRM, "VTALRM"}, {SIGPROF, "PROF"},
      {SIGXCPU, "XCPU"},     {SIGXFSZ, "XFSZ"},   {SIGPWR, "PWR"},       {SIGPOLL, "POLL"},
      {SIGSTKFLT, "STKFLT"}, {SIGRTMIN, "RTMIN"}, {SIGRTMAX, "RTMAX"},
  };
  return signals;
}

void PrintTo(const Signal& signal, std::ostream* out) {
  *out << "SIG" << signal.name;
}

std::string nameOf(const ::testing::TestParamInfo<Signal>& info) {
  return info.param.name;
}

class TerminatingSignal : public ::testing::TestWithParam<Signal> {};

TEST_P(TerminatingSignal, OnATerminalEndsTheRunAndGivesTheTerminalBack) {
  PtyTerminal term({VORNELLUMBRIK_BINARY}, {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("ENTER")) << term.screenText();
  // The run holds the terminal as it can: raw, and the keyboard protocol pushed.
  ASSERT_TRUE(term.waitUntil([&] { return !term.keyboardFlagStack().empty(); }));
  term.signal(GetParam().number);
  const std::optional<int> status = term.waitForExit();
  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(term.waitStatus());
  EXPECT_TRUE(WIFEXITED(*term.waitStatus())) << describeWaitStatus(*term.waitStatus());
  EXPECT_EQ(*status, 128 + GetParam().number);
  EXPECT_EQ(term.differencesFromFound(), "");
}

TEST_P(TerminatingSignal, InABatchRunEndsTheRunWithItsStatus) {
  ChildProcess run = startHeldBatchRun();
  ASSERT_TRUE(run.waitForOutput("ENTER")) << run.output();
  run.signal(GetParam().number);
  ASSERT_TRUE(run.wait(5s)) << "still running";
  const int status = *run.waitStatus();
  EXPECT_TRUE(WIFEXITED(status)) << describeWaitStatus(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().number) << describeWaitStatus(status);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminatingSignal, ::testing::ValuesIn(terminatingSignals()),
                         nameOf);

}  // namespace
}  // namespace vornellumbrik::test
