// How a window run ends when the world around it fails it, as the terminal's
// does: a redirected output that can no longer be written for another reason
// than a reader that went away is said on standard error, with status 74; a
// print command that does not finish holds the end only for its bounded
// wait, is left to itself and said so, and a termination ends that wait at
// once.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sdl/support/calculator_window.h"
#include "sdl/support/stand_in_printer.h"

namespace vornellumbrik::test {
namespace {

using Clock = std::chrono::steady_clock;

// Waits (bounded) until `done` holds.
template <typename Condition>
bool eventually(Condition done, std::chrono::milliseconds timeout = 15s) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Standard output into a regular file that takes no byte: a file size limit
// of 0 with SIGXFSZ ignored (as under `ulimit -f 0` and nohup), so that every
// write fails with EFBIG. Standard error goes into the pipe the test reads
// (the limit holds for every regular file the program writes).
TEST(CalculatorEnd, AnOutputThatCannotBeWrittenIsSaidAndEndsWithItsOwnStatus) {
  const TempDirectory directory("vl-efbig");
  CalculatorStart start;
  start.arguments = {"--window", "--charset=utf-8"};
  start.captureOutput = true;
  start.findWindow = false;  // the run ends at its first write
  start.startedThrough = {
      "/bin/sh", "-c",
      "trap '' XFSZ; ulimit -f 0; exec \"$@\" 2>&1 >'" + directory.file("output") + "'", "sh"};
  CalculatorWindow calculator(start);
  const std::vector<std::string> lines = calculator.linesUntil("vornellumbrik: ");
  ASSERT_FALSE(lines.empty()) << "nothing said";
  EXPECT_EQ(lines.back(),
            "vornellumbrik: write error on standard output: File too large; the output is "
            "incomplete");
  EXPECT_EQ(calculator.program().wait(15s), 74);
}

// The printer echo on, then the title answer that ends the program: the end
// waits for the stand-in lp that never finishes.
TEST(CalculatorEnd, AHangingPrintCommandIsLeftToItselfAndATerminationEndsTheWait) {
  for (const bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "SIGTERM during the wait" : "the wait runs out");
    StandInPrinter printer(StandInPrinter::Lp::hanging);
    CalculatorStart start;
    start.captureOutput = true;  // no key wait at the end
    start.environment = {printer.path()};
    CalculatorWindow calculator(start);
    calculator.display().keys({"ctrl+Print"});
    calculator.display().type("2");
    calculator.display().keys({"Return"});
    ASSERT_TRUE(eventually([&] { return printer.hangingPid() > 0; })) << "lp did not start";
    // Well into the wait, which is bounded at 3 seconds.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(calculator.program().wait(0ms), std::nullopt) << "the end waits for the print job";
    const auto waiting = Clock::now();
    if (terminate) ::kill(calculator.program().pid(), SIGTERM);
    EXPECT_EQ(calculator.program().wait(15s), terminate ? 128 + SIGTERM : 0);
    if (terminate) {
      EXPECT_LT(Clock::now() - waiting, 1s);
    }
    EXPECT_NE(
        calculator.messages().find(
            "vornellumbrik: lp has not finished taking the print job; it goes on by itself\n"),
        std::string::npos)
        << calculator.messages();
    EXPECT_EQ(::kill(printer.hangingPid(), 0), 0) << "the print command was left running";
  }
}

}  // namespace
}  // namespace vornellumbrik::test
