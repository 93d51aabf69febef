// Xvfb started with -displayfd (it picks a free display and says which once
// it accepts clients) and -auth (an MIT-MAGIC-COOKIE-1 of its own, so no
// other local program can type into it); the X clients run to their end.
#include "sdl/support/xvfb_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace vornellumbrik::test {
namespace {

constexpr auto kStartTimeout = 30s;

// An X authority file with one entry that fits every display of this host
// (family "wild", no display number): the cookie the server demands.
void writeAuthority(const std::string& path) {
  // getrandom fills the whole cookie or the start is given up, so no entry is written with a
  // partly zero key.
  std::array<unsigned char, 16> cookie{};
  if (getrandom(cookie.data(), cookie.size(), 0) != static_cast<ssize_t>(cookie.size()))
    throw std::runtime_error("no random bytes for the X cookie");
  std::string entry;
  // Numbers in the file are two bytes, high byte first, whatever the host's own order: 18 is put
  // as 00h 12h.
  auto put16 = [&](std::size_t v) {
    entry += static_cast<char>((v >> 8) & 0xFF);
    entry += static_cast<char>(v & 0xFF);
  };
  // A field is its length and then its bytes, so an empty one is just two zero bytes. The whole
  // entry here is 2 + 2 + 2 + (2 + 18) + (2 + 16) = 44 bytes.
  auto putField = [&](std::string_view bytes) {
    put16(bytes.size());
    entry += bytes;
  };
  put16(0xFFFF);  // FamilyWild
  putField("");   // address
  putField("");   // display number
  putField("MIT-MAGIC-COOKIE-1");
  putField({reinterpret_cast<const char*>(cookie.data()), cookie.size()});
  // O_EXCL makes an existing file an error instead of reusing it, and mode 0600 is given at
  // creation, so the cookie is at no moment readable by other users.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, entry.data(), entry.size()) != static_cast<ssize_t>(entry.size())) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot write the X authority file " + path);
  }
  close(fd);
}

// The display number Xvfb writes to its -displayfd once it is ready.
std::string readDisplayNumber(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  // The newline ends the number, and a read may bring only a part of it: "1" and then "7\n" are
  // joined to "17\n" before the loop stops. The deadline is fixed before the loop, so neither
  // pieces nor interrupted calls lengthen the wait.
  while (number.empty() || number.back() != '\n') {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // The time left is rounded up so that poll does not give up a fraction of a millisecond early,
    // and held at 0 or more because a negative timeout would make poll wait without limit.
    const int ready = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    // An empty result stands for each way of failing: the time ran out, poll or read failed, or,
    // below, read gave 0 because every write end of the pipe is closed.
    if (ready <= 0) return {};
    char chunk[16];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    number.append(chunk, static_cast<std::size_t>(n));
  }
  number.pop_back();
  return number;
}

// A file that cannot be opened gives an empty string, so a missing log does not hide the error
// being reported.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The order is fixed: the authority file must exist before the server is told to read it, and the
// display's name is known only after the server has answered on the pipe. A throw at any step
// leaves no half-started display behind for the caller.
XvfbDisplay::XvfbDisplay() : directory_("vl-xvfb"), authority_(directory_.file("authority")) {
  writeAuthority(authority_);
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe for -displayfd");
  try {
    server_ = std::make_unique<ChildProcess>(
        // -noreset: the server would otherwise start afresh (the keymap too)
        // each time its last client leaves.
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-auth", authority_, "-noreset",
                                 "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
        ChildOptions{.error = Stream::appendTo(log()), .passDescriptor = ready[1]});
  } catch (...) {
    close(ready[0]);
    close(ready[1]);
    throw;
  }
  // The parent's copy of the write end has to go before the read. While it is open, a server that
  // exits at once causes no end of file, and the wait would last the full timeout.
  close(ready[1]);
  const std::string number = readDisplayNumber(ready[0]);
  close(ready[0]);
  if (number.empty()) {
    // The server is let go before its log is read for the message.
    server_.reset();
    throw std::runtime_error("Xvfb did not start:\n" + fileText(log()));
  }
  name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() = default;

std::vector<std::string> XvfbDisplay::environment(const std::vector<std::string>& extra) const {
  std::vector<std::string> env{"DISPLAY=" + name_, "XAUTHORITY=" + authority_};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Uncaptured output is discarded, not shown among the test's own. Errors are appended to the log
// the server also writes, and run() quotes that log when a tool fails.
std::unique_ptr<ChildProcess> XvfbDisplay::start(const std::vector<std::string>& argv,
                                                 bool captureOutput,
                                                 const std::vector<std::string>& extraEnvironment,
                                                 bool newSession) const {
  return std::make_unique<ChildProcess>(
      argv, ChildOptions{.environment = environment(extraEnvironment),
                         .output = captureOutput ? Stream::pipe() : Stream::null(),
                         .error = Stream::appendTo(log()),
                         .newSession = newSession});
}

// A connection of the test's own to this display, for one request.
class XvfbDisplay::Connection {
 public:
  // Xlib looks for the cookie through this process's own XAUTHORITY, so the variable is set before
  // XOpenDisplay. When the connection fails the constructor throws, the destructor does not run,
  // and there is nothing to close.
  explicit Connection(const XvfbDisplay& display) {
    ::setenv("XAUTHORITY", display.authority_.c_str(), 1);
    x_ = XOpenDisplay(display.name_.c_str());
    if (x_ == nullptr) throw std::runtime_error("cannot connect to " + display.name_);
  }
  ~Connection() {
    // Requests may still sit in Xlib's buffer. XSync sends them and waits until the server has
    // handled them, so a method's request has reached the server by the time the method returns.
    XSync(x_, False);
    XCloseDisplay(x_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return x_; }

 private:
  Display* x_;
};

void XvfbDisplay::setAutoRepeat(bool on) const {
  const Connection x(*this);
  if (on) {
    XAutoRepeatOn(x.get());
  } else {
    XAutoRepeatOff(x.get());
  }
}

// The window is not closed here: its program gets a message and decides for itself. The id is the
// decimal text findWindow() returns; stoul throws on text that is no number.
void XvfbDisplay::closeWindow(const std::string& window) const {
  const Connection x(*this);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(x.get(), "WM_PROTOCOLS", False);
  // Format 32 means the data is read as longs, which is why data.l holds the protocol's atom and
  // the time.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window,
  // whatever events that client has selected.
  XSendEvent(x.get(), event.xclient.window, False, NoEventMask, &event);
}

void XvfbDisplay::destroyWindow(const std::string& window) const {
  const Connection x(*this);
  XDestroyWindow(x.get(), std::stoul(window));
}

// --sync makes xdotool wait for the size to change before it ends.
void XvfbDisplay::resizeWindow(const std::string& window, int width, int height) const {
  run({"xdotool", "windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
}

// Each call is a program of its own, run to its end, so the steps of a test go in order. A status
// other than 0 throws with the command and the whole log so far, older messages included.
std::string XvfbDisplay::run(const std::vector<std::string>& argv) const {
  // xdotool reads its text in the locale's character set.
  const RunResult result = runProgram(
      argv, {.environment = environment({"LC_ALL=C.UTF-8"}), .error = Stream::appendTo(log())});
  if (result.status != 0) {
    std::string command;
    for (const std::string& a : argv) command += a + " ";
    throw std::runtime_error(command + "ended with " + std::to_string(result.status) + ":\n" +
                             fileText(log()));
  }
  return result.output;
}

std::string XvfbDisplay::findWindow(const std::string& title) const {
  // xdotool takes the name as a regular expression; the anchors keep a longer title that contains
  // this one from matching.
  std::string ids =
      run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
  // One id is one line: in "4194307\n" the newline is at 7, and 7 + 1 is the size, 8. Two lines
  // have an earlier newline and fail. Empty text needs its own test, since npos + 1 wraps to 0,
  // which equals its size.
  if (ids.empty() || ids.find('\n') + 1 != ids.size())
    throw std::runtime_error("not one window named " + title + ": " + ids);
  ids.pop_back();
  return ids;
}

void XvfbDisplay::focus(const std::string& window) const {
  run({"xdotool", "windowfocus", "--sync", window});
}

void XvfbDisplay::setKeyboardLayout(const std::string& layout) const {
  run({"setxkbmap", "-layout", layout});
}

std::string XvfbDisplay::keycode(int code) {
  // Three digits at least: 9 becomes "009" and 37 becomes "037".
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", code);
  return digits;
}

// All names go in one xdotool run, pressed and released in order with a delay of 20 ms.
void XvfbDisplay::keys(const std::vector<std::string>& names) const {
  std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
  argv.insert(argv.end(), names.begin(), names.end());
  run(argv);
}

// The server keeps the key down after xdotool has ended, until keyUp() sends the release in a run
// of its own.
void XvfbDisplay::keyDown(const std::string& name) const {
  run({"xdotool", "keydown", name});
}

void XvfbDisplay::keyUp(const std::string& name) const {
  run({"xdotool", "keyup", name});
}

void XvfbDisplay::type(const std::string& text) const {
  run({"xdotool", "type", "--delay", "20", text});
}

RgbImage XvfbDisplay::screenshot(const std::string& window) const {
  // Each shot overwrites the same file; the image returned is the one just read. The png: prefix
  // sets the format whatever the name.
  const std::string path = file("screenshot.png");
  run({"import", "-silent", "-window", window, "png:" + path});
  return readPng(path);
}

}  // namespace vornellumbrik::test
