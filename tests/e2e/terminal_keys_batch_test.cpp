// Signals to the real program with both standard streams redirected: there
// is no terminal, yet SIGINT is still Ctrl+Break and a termination signal
// still ends the wait for input.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"

namespace vornellumbrik::test {
namespace {

// The program with its input from a pipe the test keeps open (so it waits
// for an answer) and its output into another, in a session of its own: no
// controlling terminal, a true batch run.
ChildProcess startBatchRun() {
  return ChildProcess({VORNELLUMBRIK_BINARY}, {.inheritEnvironment = true,
                                               .input = Stream::pipe(),
                                               .output = Stream::pipe(),
                                               .error = Stream::inherited(),
                                               .newSession = true});
}

// The exit status of a program that ended by itself; minus the signal's
// number for one that was killed by it (it did not take it).
int exitStatus(ChildProcess& run) {
  if (!run.wait(5s)) return -1000;
  const int status = *run.waitStatus();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(TerminalKeysBatch, SigintIsABreakWithoutATerminal) {
  ChildProcess run = startBatchRun();
  // The first prompt waits for ENTER from the pipe.
  ASSERT_TRUE(run.waitForOutput("ENTER"));
  run.signal(SIGINT);
  EXPECT_EQ(exitStatus(run), 130);
  EXPECT_NE(run.output().find("*Break*"), std::string::npos);
  // Redirected streams: no key wait after the break.
  EXPECT_EQ(run.output().find("Hit any key"), std::string::npos);
}

TEST(TerminalKeysBatch, TerminationSignalsEndTheWaitForInput) {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    ChildProcess run = startBatchRun();
    ASSERT_TRUE(run.waitForOutput("ENTER"));
    run.signal(signal);
    EXPECT_EQ(exitStatus(run), 128 + signal);
  }
}

}  // namespace
}  // namespace vornellumbrik::test
