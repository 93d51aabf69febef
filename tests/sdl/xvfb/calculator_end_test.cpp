// How a window run ends when the world around it fails it, as the terminal's
// does: a redirected output that can no longer be written for another reason
// than a reader that went away is said on standard error, with status 74; a
// print command that does not finish holds the end only for its bounded
// wait, is left to itself and said so, and a termination ends that wait at
// once. Closing the window always ends the run as a hang-up does, and so does
// a display that goes: the window destroyed by another client, or the X
// server gone, with the output written and no word of Xlib's.
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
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

// As many spinning threads as half the processors, for as long as it lives:
// the window's thread and the program's then wait their turns, as on a
// loaded machine.
class Load {
 public:
  Load() {
    const unsigned spinners = std::max(1U, std::thread::hardware_concurrency() / 2);
    for (unsigned i = 0; i < spinners; ++i) {
      threads_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
    }
  }
  ~Load() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Closed again and again under load, at moments spread over the blink's
// turns, some windows resized first and some with a key in the program's
// hands: every close ends its run with SIGHUP's status.
TEST(CalculatorEnd, ClosingTheWindowAlwaysEndsTheRunAsAHangUp) {
  const Load load;
  std::mt19937 random(19);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CalculatorWindow calculator;
    if (round % 2 == 0) {
      calculator.display().resizeWindow(calculator.window(), 800 + round * 40, 500 + round * 30);
    }
    if (round % 3 != 0) calculator.display().keys({"Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 700));
    calculator.display().closeWindow(calculator.window());
    EXPECT_EQ(calculator.program().wait(15s), 128 + SIGHUP) << calculator.messages();
  }
}

// The display goes from under the window: another client destroys the
// window, or the X server goes away. The run ends as when the display hangs
// up, the output written to its end, and nothing of Xlib's is said.
TEST(CalculatorEnd, ADisplayThatGoesEndsTheRunAsAHangUpWithTheOutputWritten) {
  for (const bool serverGone : {false, true}) {
    SCOPED_TRACE(serverGone ? "the server gone" : "the window destroyed");
    CalculatorStart start;
    start.arguments = {"--window", "--charset=utf-8"};
    start.captureOutput = true;
    CalculatorWindow calculator(start);
    calculator.display().keys({"Return"});
    ASSERT_FALSE(calculator.linesUntil("Нажмите ENTER для продолжения").empty());
    if (serverGone) {
      calculator.display().stopServer();
    } else {
      calculator.display().destroyWindow(calculator.window());
    }
    EXPECT_EQ(calculator.program().wait(15s), 128 + SIGHUP);
    // The question after the title, which the key reached, and nothing after.
    std::string rest;
    while (const std::optional<std::string> line = calculator.program().readLine(2s)) {
      rest += *line + "\n";
    }
    EXPECT_NE(rest.find("Сколько вторичных обмоток в трансформаторе? "), std::string::npos) << rest;
    const std::string said = calculator.messages();
    for (const char* xlib : {"X Error", "XIO", "X connection to"}) {
      EXPECT_EQ(said.find(xlib), std::string::npos) << said;
    }
  }
}

// A SIGTERM and the server's end together: the run ends by the signal, its
// window is being destroyed and SDL shut down, when the connection is lost.
// The server is held while the signal ends the run, so that the end's first
// request that waits for the server's answer meets the loss.
TEST(CalculatorEnd, AServerThatGoesWhileATerminationEndsTheRunLetsTheProcessEnd) {
  CalculatorStart start;
  start.captureOutput = true;  // no key wait at the end
  CalculatorWindow calculator(start);
  calculator.display().pauseServer();
  ::kill(calculator.program().pid(), SIGTERM);
  // Well into the window's end, which waits for the server; the signal is
  // taken in a moment, as the hanging print command's test shows.
  std::this_thread::sleep_for(500ms);
  calculator.display().stopServer();
  EXPECT_EQ(calculator.program().wait(15s), 128 + SIGTERM) << calculator.messages();
}

}  // namespace
}  // namespace vornellumbrik::test
