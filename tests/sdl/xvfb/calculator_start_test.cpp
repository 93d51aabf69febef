// How the calculator comes to its window: asked for, or by itself with a
// display and no terminal at all (closing it then ends the run as a hang-up);
// never by itself when a stream is redirected; without a display, or with
// one that cannot be opened, one line that says why and status 2. The
// signals end it as on the terminal.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdl/support/calculator_window.h"
#include "sdl/support/xvfb_display.h"
#include "support/temp_directory.h"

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
  const RunResult run =
      runProgram({VORNELLUMBRIK_BINARY, "--window"},
                 {.environment = {"SDL_AUDIODRIVER=dummy"}, .error = Stream::appendTo(errors)});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  std::ifstream in(errors);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text,
            "vornellumbrik: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
            "set)\n");
}

// What a display that is named but cannot be opened is said to be, in one
// line a user can act on: a name that is none, a display with no server, a
// server that does not let this user in (its own words come before ours).
TEST(CalculatorStart, ADisplayThatCannotBeOpenedIsSaidWhy) {
  // A display number with no server's socket: none was started there.
  int free = 3900;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(free))) ++free;
  const std::string freeDisplay = ":" + std::to_string(free);
  XvfbDisplay server;
  const TempDirectory directory("vl-baddisplay");
  const std::string noCookie = directory.file("no-cookie");
  std::ofstream(noCookie).close();
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::string said;
  };
  const Case cases[] = {
      {"a name that is none",
       {"DISPLAY=bogus"},
       "vornellumbrik: cannot open the window: DISPLAY=bogus names no X display (one is named "
       "like :0, or host:0)"},
      {"no server",
       {"DISPLAY=" + freeDisplay},
       "vornellumbrik: cannot open the window: no X server is running on display " + freeDisplay +
           " (DISPLAY=" + freeDisplay + ")"},
      {"a server that lets this user not in",
       {"DISPLAY=" + server.name(), "XAUTHORITY=" + noCookie},
       "vornellumbrik: cannot open the window: the X server of display " + server.name() +
           " did not let the window open; most likely this user is not allowed on it (see "
           "XAUTHORITY and xhost)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string errors = directory.file("errors");
    std::filesystem::remove(errors);
    std::vector<std::string> environment = c.environment;
    // As for every calculator run of these tests: the sanitizer build's leak
    // check finds what the X libraries that SDL loaded and unloaded again
    // keep, and can name none of it.
    environment.insert(environment.end(), {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    const RunResult run =
        runProgram({VORNELLUMBRIK_BINARY, "--window"},
                   {.environment = environment, .error = Stream::appendTo(errors)});
    EXPECT_EQ(run.status, 2);
    std::ifstream in(errors);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
      if (!line.empty()) last = line;
    }
    EXPECT_EQ(last, c.said);
  }
}

// The terminal program carries no SDL: a window run is handed to the window
// program beside it, and one that is missing is said so in one line.
TEST(CalculatorStart, WithoutTheWindowProgramBesideItTheWindowIsRefusedInOneLine) {
  const TempDirectory directory("vl-nowindowprogram");
  const std::string alone = directory.file("vornellumbrik");
  std::filesystem::copy_file(VORNELLUMBRIK_BINARY, alone);
  std::filesystem::permissions(alone, std::filesystem::perms::owner_all);
  const std::string errors = directory.file("errors");
  const RunResult run = runProgram(
      {alone, "--window"}, {.environment = {"DISPLAY=:0"}, .error = Stream::appendTo(errors)});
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
