// Which machine a run gets: the window when asked for, or by itself with a
// display and no terminal at all; the terminal's whenever a stream is a
// terminal, a file or a pipe, display or not.
#include "app/machine_choice.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/pseudo_terminal.h"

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

// A display is named by a non-empty DISPLAY or WAYLAND_DISPLAY, either one.
TEST(MachineChoice, ADisplayIsOneThatIsNamed) {
  struct Named {
    std::optional<std::string> display, wayland;
    bool named;
  };
  const Named cases[] = {
      {std::nullopt, std::nullopt, false}, {":0", std::nullopt, true}, {"", std::nullopt, false},
      {std::nullopt, "wayland-0", true},   {"", "wayland-0", true},    {"", "", false},
  };
  std::vector<std::optional<std::string>> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  const auto set = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Named& c : cases) {
    set("DISPLAY", c.display);
    set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(lookAround(false).display, c.named)
        << "DISPLAY " << c.display.value_or("unset") << ", WAYLAND_DISPLAY "
        << c.wayland.value_or("unset");
  }
  set("DISPLAY", saved[0]);
  set("WAYLAND_DISPLAY", saved[1]);
}

// What each standard stream is, looked at on the descriptor itself: a
// terminal is one even when it is not the process's controlling terminal
// (and keeps the run in it), a file, a pipe, or anything else.
TEST(MachineChoice, EachStandardStreamIsSeenForWhatItIs) {
  const std::string file = testing::TempDir() + "machine_choice_" + std::to_string(getpid());
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const test::PseudoTerminal terminal;
  struct Stream {
    const char* what;
    int fd;
    StreamKind kind;
  };
  const Stream cases[] = {
      {"a terminal that is not the controlling one",
       ::open(terminal.slavePath().c_str(), O_RDWR | O_NOCTTY), StreamKind::terminal},
      {"a file", ::open(file.c_str(), O_RDWR | O_CREAT, 0600), StreamKind::file},
      {"a pipe", pipeEnds[0], StreamKind::pipe},
      {"/dev/null", ::open("/dev/null", O_RDWR), StreamKind::other},
      {"closed", -1, StreamKind::none},
  };
  std::vector<std::pair<StreamKind, StreamKind>> seen;  // input, output
  const int input = ::dup(0);
  const int output = ::dup(1);
  for (const Stream& c : cases) {
    // Nothing is written to the test's own output while it is replaced.
    for (const int stream : {0, 1}) {
      if (c.fd >= 0) {
        ::dup2(c.fd, stream);
      } else {
        ::close(stream);
      }
    }
    const StartingPoint start = lookAround(false);
    seen.emplace_back(start.input, start.output);
  }
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::close(input);
  ::close(output);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(seen[i].first, cases[i].kind) << cases[i].what;
    EXPECT_EQ(seen[i].second, cases[i].kind) << cases[i].what;
    if (cases[i].fd >= 0) ::close(cases[i].fd);
  }
  ::close(pipeEnds[1]);
  ::unlink(file.c_str());
}

}  // namespace
}  // namespace vornellumbrik
