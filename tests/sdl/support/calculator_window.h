// The calculator itself (the real binary) in its window, on a virtual X
// display of the test's own: started with the options and environment the
// test gives, SDL on X11, no session bus, SDL's silent audio driver unless
// the test names another; its window found and given the focus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdl/support/xvfb_display.h"
#include "support/child_process.h"

namespace vornellumbrik::test {

struct CalculatorStart {
  std::vector<std::string> arguments{"--window"};
  // Standard output into a pipe the test reads (a redirected output); else
  // /dev/null, which is the window.
  bool captureOutput = false;
  std::vector<std::string> environment;  // NAME=VALUE, after the defaults
  std::string layout = "ru";             // the keyboard layout, set before the start
  bool findWindow = true;                // wait for the window and focus it
  bool newSession = false;               // no controlling terminal
  // A command the program is started through, its words ahead of the
  // program's (a shell that sets a limit and then runs "$@").
  std::vector<std::string> startedThrough;
};

class CalculatorWindow {
 public:
  explicit CalculatorWindow(const CalculatorStart& start = {});

  XvfbDisplay& display() { return display_; }
  const std::string& window() const { return window_; }
  ChildProcess& program() { return *program_; }

  // The lines of output up to and with the first that contains `part`;
  // empty when none came in time.
  std::vector<std::string> linesUntil(const std::string& part,
                                      std::chrono::milliseconds timeout = 15s);

  // What the program, its tools and the server have said on standard error
  // so far (the display's log), for a failing test to show.
  std::string messages() const;

  static constexpr const char* kTitle = "Vornellumbrik";

 private:
  XvfbDisplay display_;
  std::unique_ptr<ChildProcess> program_;
  std::string window_;
};

}  // namespace vornellumbrik::test
