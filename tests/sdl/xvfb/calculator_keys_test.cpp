// The calculator's keys in its window, sent as real key events: every editing
// key of the entry line, the keypad's and the grey keys, Pause and Ctrl+Num
// Lock (a pause that only another key ends, a key release included),
// Ctrl+Pause, Ctrl+Scroll Lock and Ctrl+C (the break), Ctrl+Print Screen (the
// printer echo, into a stand-in lp), and the focus lost and found again.
// Standard output goes into a pipe the test reads (so the window is only
// the keyboard and the echo): each entry is written there whole at Enter.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sdl/support/calculator_window.h"
#include "sdl/support/stand_in_printer.h"

namespace vornellumbrik::test {
namespace {

// The title prompt (UTF-8): every entry in these tests is made at it, and
// each is no number, so that the title asks again after "Redo from start".
// Text is typed in the Russian layout, whose characters xdotool has keys
// for (ж marks an entry as no number); a Latin letter it would type on a
// borrowed key, which a client may read wrongly.
constexpr const char* kTitlePrompt = "Нажмите ENTER для продолжения";

// An action: "key:NAME" presses and releases X keys (xdotool's names),
// "ctrl:CODE" the key of an X keycode with the left Ctrl held (the letters
// by their keys: the Russian layout has no Latin letters to name), anything
// else is typed as text.
using Actions = std::vector<std::string>;

void perform(const XvfbDisplay& display, const Actions& actions) {
  for (const std::string& a : actions) {
    if (a.rfind("key:", 0) == 0) {
      display.keys({a.substr(4)});
    } else if (a.rfind("ctrl:", 0) == 0) {
      display.keyDown(XvfbDisplay::keycode(37));
      display.keys({a.substr(5)});
      display.keyUp(XvfbDisplay::keycode(37));
    } else {
      display.type(a);
    }
  }
}

// The X keycodes (evdev: the PC scan code + 8) of the letters used with Ctrl.
constexpr const char* kKeyC = "054";
constexpr const char* kKeyK = "045";
constexpr const char* kKeyT = "028";
constexpr const char* kKeyU = "030";

std::string ctrl(const char* keycode) {
  return std::string("ctrl:") + keycode;
}

CalculatorStart pipedOutput() {
  CalculatorStart start;
  start.arguments = {"--window", "--charset=utf-8"};
  start.captureOutput = true;
  return start;
}

// The entry of the next title prompt written to the output.
std::string nextEntry(CalculatorWindow& calculator) {
  const std::vector<std::string> lines = calculator.linesUntil(kTitlePrompt);
  if (lines.empty()) return "(no entry)";
  const std::string& line = lines.back();
  return line.substr(line.find(kTitlePrompt) + std::string(kTitlePrompt).size());
}

struct EditCase {
  const char* name;
  Actions actions;  // Enter follows unless they end the entry themselves
  std::string entry;
  bool ends = false;
};

const EditCase kEdits[] = {
    {"overwrite", {"ж13", "key:Left", "2"}, "ж12"},
    {"insert", {"ж13", "key:Left", "key:Insert", "2"}, "ж123"},
    {"right at the end adds a blank", {"ж12", "key:Right"}, "ж12 "},
    {"home and delete", {"12ж", "key:Home", "key:Delete"}, "2ж"},
    {"home and backspace", {"12ж", "key:Home", "key:BackSpace"}, "2ж"},
    {"backspace", {"ж12", "key:BackSpace", "5"}, "ж15"},
    {"end", {"ж12", "key:Home", "key:End", "3"}, "ж123"},
    {"tab on an empty entry", {"key:Tab", "ж"}, "        ж"},
    {"tab after three", {"абв", "key:Tab", "ж"}, "абв     ж"},
    {"esc erases the entry", {"123", "key:Escape", "ж7"}, "ж7"},
    // Words are digits and Latin letters; ж is none.
    {"word left", {"12ж34", "key:ctrl+Left", "key:ctrl+Left", "key:Delete"}, "2ж34"},
    {"word right", {"12ж34", "key:Home", "key:ctrl+Right", "key:Delete"}, "12ж4"},
    {"erase to the end", {"ж123", "key:Home", "key:Right", "key:ctrl+End"}, "ж"},
    {"refused and function keys change nothing",
     {"ж1", "key:Up", "key:Down", "key:Prior", "key:Next", "key:F1", "key:F12"},
     "ж1"},
    {"line feed does nothing", {"ж1", "key:ctrl+Return", "2"}, "ж12"},
    {"keypad Enter ends the entry", {"ж5", "key:KP_Enter"}, "ж5", true},
    {"keypad Home and Del", {"12ж", "key:KP_Home", "key:KP_Delete"}, "2ж"},
    {"Ctrl+K home", {"ж12ж", ctrl(kKeyK), "9"}, "912ж"},
    {"Ctrl+U erase", {"ж12", ctrl(kKeyU), "ж"}, "ж"},
    {"Ctrl+T key line", {"ж", ctrl(kKeyT), "1", ctrl(kKeyT)}, "ж1"},
};

TEST(CalculatorKeys, EveryEditingKeyDoesItsEdit) {
  CalculatorWindow calculator(pipedOutput());
  for (const EditCase& c : kEdits) {
    perform(calculator.display(), c.actions);
    if (!c.ends) calculator.display().keys({"Return"});
    EXPECT_EQ(nextEntry(calculator), c.entry) << c.name;
  }
}

struct PauseCase {
  const char* name;
  Actions actions;
  std::string entry;
};

// Each pauses, tries to resume, then types; "5" is the key that resumes (it
// is swallowed), "7" the one typed after.
const PauseCase kPauses[] = {
    {"Pause", {"ж1", "key:Pause", "5", "7"}, "ж17"},
    {"Ctrl+Num Lock", {"ж1", "key:ctrl+Num_Lock", "5", "7"}, "ж17"},
    {"Shift does not resume", {"ж1", "key:Pause", "key:Shift_L", "5", "7"}, "ж17"},
    {"Ctrl+Break only resumes", {"ж1", "key:Pause", "key:ctrl+Pause", "7"}, "ж17"},
};

TEST(CalculatorKeys, PauseStopsTheProgramUntilAnotherKey) {
  CalculatorWindow calculator(pipedOutput());
  for (const PauseCase& c : kPauses) {
    perform(calculator.display(), c.actions);
    calculator.display().keys({"Return"});
    EXPECT_EQ(nextEntry(calculator), c.entry) << c.name;
  }
}

TEST(CalculatorKeys, AKeyReleaseResumesAPause) {
  CalculatorWindow calculator(pipedOutput());
  calculator.display().setAutoRepeat(false);
  calculator.display().type("ж");
  calculator.display().keyDown("5");
  calculator.display().keys({"ctrl+Num_Lock"});
  calculator.display().keyUp("5");  // the release ends the pause, and is swallowed
  calculator.display().type("6");
  calculator.display().keys({"Return"});
  EXPECT_EQ(nextEntry(calculator), "ж56");
}

struct BreakCase {
  const char* name;
  std::string key;  // an action
};

class CalculatorBreak : public testing::TestWithParam<BreakCase> {};

// The typed "12" is the screen's (the output is redirected): "*Break*" goes
// to the output right after the prompt, and the run ends without a key wait.
TEST_P(CalculatorBreak, StopsWithBreakAfterThePrompt) {
  CalculatorWindow calculator(pipedOutput());
  perform(calculator.display(), {"12", GetParam().key});
  const std::vector<std::string> lines = calculator.linesUntil("*Break*");
  ASSERT_FALSE(lines.empty()) << "no *Break*";
  EXPECT_NE(lines.back().find(std::string(kTitlePrompt) + "*Break*"), std::string::npos)
      << lines.back();
  EXPECT_EQ(calculator.program().wait(15s), 130) << calculator.messages();
}

INSTANTIATE_TEST_SUITE_P(Keys, CalculatorBreak,
                         testing::Values(BreakCase{"CtrlPause", "key:ctrl+Pause"},
                                         BreakCase{"CtrlScrollLock", "key:ctrl+Scroll_Lock"},
                                         BreakCase{"CtrlC", ctrl(kKeyC)}),
                         [](const auto& test) { return std::string(test.param.name); });

// With both streams the window's, the break ends with the PC's key wait:
// "Hit any key to return to system", then a key ends the run.
TEST(CalculatorKeys, TheBreakWaitsForAKeyInTheWindow) {
  CalculatorWindow calculator;
  calculator.display().type("12");
  calculator.display().keys({"ctrl+Pause"});
  EXPECT_EQ(calculator.program().wait(1500ms), std::nullopt) << "ended without the key wait";
  calculator.display().keys({"space"});
  EXPECT_EQ(calculator.program().wait(15s), 130);
}

TEST(CalculatorKeys, LosingTheFocusLosesNoKey) {
  CalculatorWindow calculator(pipedOutput());
  // Another window takes the focus for a while, and keys of its own.
  const std::unique_ptr<ChildProcess> other =
      calculator.display().start({VORNELLUMBRIK_WINDOW_PROBE}, true,
                                 {"SDL_VIDEODRIVER=x11", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
  ASSERT_EQ(other->readLine(15s), "ready");
  const std::string probe = calculator.display().findWindow("vornellumbrik window probe");
  calculator.display().focus(calculator.window());
  calculator.display().type("ж1");
  calculator.display().focus(probe);
  calculator.display().type("9");
  calculator.display().focus(calculator.window());
  calculator.display().type("2");
  calculator.display().keys({"Return"});
  EXPECT_EQ(nextEntry(calculator), "ж12");
}

TEST(CalculatorKeys, CtrlPrintScreenEchoesToThePrinter) {
  StandInPrinter printer;
  CalculatorStart start;
  start.environment = {printer.path()};
  CalculatorWindow calculator(start);
  const auto printedBy = [&](const std::string& part) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (printer.printed().find(part) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    return printer.printed();
  };
  calculator.display().keys({"ctrl+Print"});
  calculator.display().type("3");
  calculator.display().keys({"Return"});
  // The watcher takes the key at once, the program at its next check: the
  // echo must be on before the second press, or both are taken together.
  printedBy("? ");
  calculator.display().keys({"ctrl+Print"});  // the echo off: the job ends
  const std::string printed = printedBy("end\n");
  EXPECT_EQ(printed.rfind("job ", 0), 0U) << printed;
  EXPECT_NE(printed.find("3\r\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("*****"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Сколько вторичных обмоток в трансформаторе? end\n"), std::string::npos)
      << printed;
  EXPECT_EQ(calculator.program().wait(0ms), std::nullopt) << "the program runs on";
}

}  // namespace
}  // namespace vornellumbrik::test
