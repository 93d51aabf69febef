// How the calculator comes to its window: asked for, or by itself with a
// display and no terminal at all (closing it then ends the run as a hang-up);
// never by itself when a stream is redirected; without a display one line
// and status 2. The signals end it as on the terminal.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdl/support/calculator_window.h"
#include "sdl/support/temp_directory.h"

namespace vornellumbrik::test {
namespace {

TEST(CalculatorStart, OpensByItselfWithADisplayAndNoTerminalAndClosesAsAHangUp) {
  CalculatorStart start;
  start.arguments = {};
  start.newSession = true;  // no controlling terminal; both streams /dev/null
  CalculatorWindow calculator(start);
  calculator.display().closeWindow(calculator.window());
  EXPECT_EQ(calculator.program().wait(15s), 128 + SIGHUP);
}

TEST(CalculatorStart, ARedirectedStreamKeepsTheRunOutOfTheWindow) {
  CalculatorStart start;
  start.arguments = {"--charset=utf-8"};
  start.newSession = true;
  start.captureOutput = true;  // a pipe: the batch run, its input /dev/null
  start.findWindow = false;
  CalculatorWindow calculator(start);
  EXPECT_FALSE(calculator.linesUntil("Input past end of file").empty());
  EXPECT_EQ(calculator.program().wait(15s), 62);
}

TEST(CalculatorStart, WithoutADisplayTheWindowIsRefusedInOneLine) {
  const TempDirectory directory("vl-nodisplay");
  const std::string errors = directory.file("errors");
  const RunResult run = runProgram(
      {VORNELLUMBRIK_BINARY, "--window"},
      {.environment = {"SDL_AUDIODRIVER=dummy"}, .captureOutput = true, .errorLog = errors});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  std::ifstream in(errors);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text,
            "vornellumbrik: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
            "set)\n");
}

// The terminal program carries no SDL: a window run is handed to the window
// program beside it, and one that is missing is said so in one line.
TEST(CalculatorStart, WithoutTheWindowProgramBesideItTheWindowIsRefusedInOneLine) {
  const TempDirectory directory("vl-nowindowprogram");
  const std::string alone = directory.file("vornellumbrik");
  std::filesystem::copy_file(VORNELLUMBRIK_BINARY, alone);
  std::filesystem::permissions(alone, std::filesystem::perms::owner_all);
  const std::string errors = directory.file("errors");
  const RunResult run =
      runProgram({alone, "--window"},
                 {.environment = {"DISPLAY=:0"}, .captureOutput = true, .errorLog = errors});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  std::ifstream in(errors);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, "vornellumbrik: cannot start the window program " + directory.file("") +
                      "vornellumbrik-window: No such file or directory\n");
}

struct SignalCase {
  const char* name;
  int signal;
  int status;
};

class CalculatorSignals : public testing::TestWithParam<SignalCase> {};

TEST_P(CalculatorSignals, EndTheRunAsOnTheTerminal) {
  CalculatorStart start;
  start.captureOutput = true;  // no key wait after a break
  CalculatorWindow calculator(start);
  ::kill(calculator.program().pid(), GetParam().signal);
  EXPECT_EQ(calculator.program().wait(15s), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Signals, CalculatorSignals,
                         testing::Values(SignalCase{"Interrupt", SIGINT, 130},
                                         SignalCase{"Terminate", SIGTERM, 128 + SIGTERM},
                                         SignalCase{"HangUp", SIGHUP, 128 + SIGHUP}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vornellumbrik::test
