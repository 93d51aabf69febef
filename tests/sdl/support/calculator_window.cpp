// The calculator started on the display, and its output read line by line.
#include "sdl/support/calculator_window.h"

#include <fstream>
#include <iterator>

namespace vornellumbrik::test {

CalculatorWindow::CalculatorWindow(const CalculatorStart& start) {
  display_.setKeyboardLayout(start.layout);
  std::vector<std::string> argv = start.startedThrough;
  argv.emplace_back(VORNELLUMBRIK_BINARY);
  argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
  std::vector<std::string> environment = start.environment;
  // In the sanitizer build the program checks for leaks at its end, and
  // finds SDL's in the X libraries SDL loaded and has unloaded again: leaks
  // it can no longer name, so no suppression can pass them over. The
  // window's parts are leak-checked in their own tests.
  for (const std::string defaults : {"SDL_VIDEODRIVER=x11", "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                     "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}) {
    const std::string name = defaults.substr(0, defaults.find('=') + 1);
    bool given = false;
    for (const std::string& e : start.environment) given = given || e.rfind(name, 0) == 0;
    if (!given) environment.push_back(defaults);
  }
  program_ = display_.start(argv, start.captureOutput, environment, start.newSession);
  if (!start.findWindow) return;
  window_ = display_.findWindow(kTitle);
  display_.focus(window_);
}

std::vector<std::string> CalculatorWindow::linesUntil(const std::string& part,
                                                      std::chrono::milliseconds timeout) {
  std::vector<std::string> lines;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    std::optional<std::string> line = program_->readLine(left);
    if (!line) return {};
    lines.push_back(*line);
    if (line->find(part) != std::string::npos) return lines;
  }
}

std::string CalculatorWindow::messages() const {
  std::ifstream in(display_.log());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vornellumbrik::test
