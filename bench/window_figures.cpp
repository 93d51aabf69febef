// The window's figures, measured on the real program in its window on a
// virtual X display of this program's own (Xvfb), with the X server's own
// test extension for the keys and its images for what the window shows:
//   start      exec to the title drawn in the window
//   key        a key press to the frame that shows its echo
//   idle CPU   the program's processor time at a waiting prompt, over 10 s
//   memory     the program's peak resident memory at that prompt, and the
//              same program's in a pseudo-terminal, the terminal build's
//
//   window_figures [path/to/vornellumbrik]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sdl/support/xvfb_display.h"
#include "support/child_process.h"
#include "support/pty_terminal.h"

using namespace vornellumbrik::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 10;
constexpr int kKeys = 20;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
// Where the title's V is (row 2, column 34) and the U1 answer begins (row 5,
// column 39), after 1 at the title.
constexpr int kTitleRow = 2, kTitleColumn = 34;
constexpr int kAnswerRow = 5, kAnswerColumn = 39;
constexpr unsigned kKeycodeOfDigit1 = 10;  // evdev: the PC scan code + 8
constexpr unsigned kKeycodeOfEnter = 36;

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

int ignoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

// The program's window, once it is mapped; 0 before.
Window findWindow(Display* x, Window parent) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(x, parent, &root, &up, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    XWindowAttributes a{};
    if (XFetchName(x, children[i], &name) != 0 && name != nullptr &&
        std::string(name) == "Vornellumbrik" && XGetWindowAttributes(x, children[i], &a) != 0 &&
        a.map_state == IsViewable) {
      found = children[i];
    }
    if (name != nullptr) XFree(name);
    if (found == 0) found = findWindow(x, children[i]);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Whether the glyph part (the top 14 of the 16 lines, above any cursor) of
// a cell shows anything but black.
bool cellShows(Display* x, Window w, int row, int column) {
  XImage* image = XGetImage(x, w, (column - 1) * kCellWidth, (row - 1) * kCellHeight, kCellWidth,
                            kCellHeight - 2, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool shows = false;
  for (int py = 0; py < image->height && !shows; ++py) {
    for (int px = 0; px < image->width && !shows; ++px)
      shows = (XGetPixel(image, px, py) & 0xFFFFFF) != 0;
  }
  XDestroyImage(image);
  return shows;
}

template <typename Condition>
bool pollUntil(Condition done, std::chrono::seconds limit = std::chrono::seconds(10)) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

long statusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// User and system time of a process, in seconds.
double processorTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string f;
  for (int i = 3; i <= 13; ++i) fields >> f;  // fields 3-13
  long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Sample {
  std::vector<double> values;
  void add(double v) { values.push_back(v); }
  double median() {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
  }
  double max() const {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  }
};

std::unique_ptr<ChildProcess> startWindow(const XvfbDisplay& display, const std::string& binary) {
  return display.start(
      {binary, "--window"}, false,
      {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
}

// Exec to the title's V in the window, once.
double startOnce(Display* x, const XvfbDisplay& display, const std::string& binary) {
  const Clock::time_point exec = Clock::now();
  const std::unique_ptr<ChildProcess> program = startWindow(display, binary);
  Window w = 0;
  pollUntil([&] { return (w = findWindow(x, DefaultRootWindow(x))) != 0; });
  pollUntil([&] { return cellShows(x, w, kTitleRow, kTitleColumn); });
  const double took = milliseconds(Clock::now() - exec);
  program->terminate();
  return took;
}

// The peak resident memory of the program at its title in a pseudo-terminal
// of 25 by 80, a second after the start.
long terminalMemory(const std::string& binary) {
  PtyTerminal term({binary});
  term.waitUntil([] { return false; }, std::chrono::seconds(1));
  const long kb = statusField(term.pid(), "VmHWM");
  term.signal(SIGTERM);
  term.waitForExit();
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : VORNELLUMBRIK_BINARY;
  XvfbDisplay display;
  display.setKeyboardLayout("us");
  for (const std::string& e : display.environment()) {
    const std::size_t at = e.find('=');
    ::setenv(e.substr(0, at).c_str(), e.substr(at + 1).c_str(), 1);
  }
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) return 1;
  XSetErrorHandler(ignoreXErrors);

  Sample start;
  for (int i = 0; i < kRuns; ++i) start.add(startOnce(x, display, binary));

  const std::unique_ptr<ChildProcess> program = startWindow(display, binary);
  Window w = 0;
  pollUntil([&] { return (w = findWindow(x, DefaultRootWindow(x))) != 0; });
  pollUntil([&] { return cellShows(x, w, kTitleRow, kTitleColumn); });
  XSetInputFocus(x, w, RevertToParent, CurrentTime);
  for (const unsigned key : {kKeycodeOfDigit1, kKeycodeOfEnter}) {
    XTestFakeKeyEvent(x, key, True, 0);
    XTestFakeKeyEvent(x, key, False, 0);
  }
  XFlush(x);
  pollUntil([&] { return cellShows(x, w, kAnswerRow, 1); });

  Sample key;
  for (int i = 0; i < kKeys; ++i) {
    const Clock::time_point pressed = Clock::now();
    XTestFakeKeyEvent(x, kKeycodeOfDigit1, True, 0);
    XTestFakeKeyEvent(x, kKeycodeOfDigit1, False, 0);
    XFlush(x);
    pollUntil([&] { return cellShows(x, w, kAnswerRow, kAnswerColumn + i); });
    key.add(milliseconds(Clock::now() - pressed));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double cpuBefore = processorTime(program->pid());
  const Clock::time_point wallBefore = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double idle = (processorTime(program->pid()) - cpuBefore) /
                      std::chrono::duration<double>(Clock::now() - wallBefore).count() * 100;
  const long windowKb = statusField(program->pid(), "VmHWM");
  program->terminate();
  const long terminalKb = terminalMemory(binary);

  std::printf("exec to the title drawn: median %.1f ms, at most %.1f ms (%d runs)\n",
              start.median(), start.max(), kRuns);
  std::printf("key press to the frame with its echo: median %.2f ms, at most %.2f ms (%d keys)\n",
              key.median(), key.max(), kKeys);
  std::printf("CPU at a waiting prompt (the cursor blinking): %.2f %% over 10 s\n", idle);
  std::printf("peak memory: the window %ld kB, the terminal %ld kB (%.2f times)\n", windowKb,
              terminalKb, static_cast<double>(windowKb) / static_cast<double>(terminalKb));
  XCloseDisplay(x);
  return 0;
}
