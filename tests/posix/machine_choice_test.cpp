// Which machine a run gets: the window when asked for, or by itself with a
// display and no terminal at all; the terminal's whenever a stream is a
// terminal, a file or a pipe, display or not.
#include "app/machine_choice.h"

#include <gtest/gtest.h>

namespace vornellumbrik {
namespace {

using K = StreamKind;
constexpr MachineKind kWindow = MachineKind::window;
constexpr MachineKind kTerminal = MachineKind::terminal;

struct Case {
  const char* name;
  StartingPoint start;
  MachineKind machine;
};

const Case kCases[] = {
    {"a terminal", {false, true, K::terminal, K::terminal, true}, kTerminal},
    {"asked, from a terminal", {true, true, K::terminal, K::terminal, true}, kWindow},
    {"asked, with no display (it says so)", {true, false, K::other, K::other, false}, kWindow},
    {"a desktop's menu: /dev/null and a journal",
     {false, false, K::other, K::other, true},
     kWindow},
    {"a desktop's menu: closed streams", {false, false, K::none, K::none, true}, kWindow},
    {"no terminal and no display", {false, false, K::other, K::other, false}, kTerminal},
    {"a controlling terminal, streams elsewhere",
     {false, true, K::other, K::other, true},
     kTerminal},
    {"answers from a file", {false, false, K::file, K::other, true}, kTerminal},
    {"output into a pipe", {false, false, K::other, K::pipe, true}, kTerminal},
    {"output into a file", {false, false, K::none, K::file, true}, kTerminal},
    {"input a terminal, no controlling one",
     {false, false, K::terminal, K::other, true},
     kTerminal},
    {"both redirected, asked", {true, false, K::file, K::pipe, true}, kWindow},
};

TEST(MachineChoice, WindowWhenAskedOrWithADisplayAndNoTerminalAtAll) {
  for (const Case& c : kCases) EXPECT_EQ(chooseMachine(c.start), c.machine) << c.name;
}

}  // namespace
}  // namespace vornellumbrik
