// The pseudo-terminal harness: forkpty, a libvterm screen fed with the
// program's output, and the replies a real terminal gives to its queries.
#include "e2e/support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "charset/code_page_866.h"
#include "platform/pc/standard_palette.h"

// Runs a program on a pseudo-terminal and plays the terminal's part for it. pumpOnce is the
// centre: it reads the program's bytes, keeps them raw in output_, passes them through emulate to
// libvterm and writes back the replies that gathers. The waiting methods call it repeatedly, so
// the screen advances only while the test waits or sends. The query methods then read libvterm's
// screen and state, with rows and columns counted from 1. running reaps the child and records its
// status, on which signal, stopped and the destructor rely.
extern char** environ;

namespace vornellumbrik::test {
namespace {

using Clock = std::chrono::steady_clock;

// The signals that stop the program, whose actions the child resets.
constexpr int kStopSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                SIGUSR1, SIGUSR2, SIGALRM, SIGPROF, SIGVTALRM,
                                SIGXCPU, SIGXFSZ, SIGPWR,  SIGPOLL, SIGSTKFLT};

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An entry without '=' counts whole as the name, because find then gives npos.
std::string nameOf(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

// The test's environment with TERM set and its entry read from the tests'
// own terminfo, the variables that tell the terminal dropped, the locale's
// variables dropped (so the terminal is UTF-8, as the emulator reads it,
// whatever locale the machine runs tests in), and `extra` applied.
std::vector<std::string> childEnvironment(const PtyOptions& options) {
  const auto given = [&](const std::string& name) {
    for (const std::string& x : options.environment) {
      if (nameOf(x) == name) return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = nameOf(entry);
    // These are dropped whether or not the options give them; a value from options.environment
    // still comes in through the last loop.
    if (name == "TERM" || name == "COLORTERM" || name == "COLUMNS" || name == "LINES" ||
        name == "KITTY_WINDOW_ID" || name == "TMUX" || name == "TERMINFO" ||
        name == "TERMINFO_DIRS" || name == "LANG" || name == "LANGUAGE" || name == "LOCPATH" ||
        name.starts_with("LC_")) {
      continue;
    }
    // An inherited entry gives way to one of the same name in the options, so the name does not
    // appear twice.
    if (!given(name)) env.push_back(entry);
  }
  env.push_back("TERM=" + options.term);
  if (!given("TERMINFO")) env.push_back(std::string("TERMINFO=") + VORNELLUMBRIK_TEST_TERMINFO);
  for (const std::string& x : options.environment) env.push_back(x);
  return env;
}

// The result points into `strings`, which must stay alive and unchanged while it is used; the null
// pointer ends the list as exec requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

void appendUtf8To(std::string& out, char32_t c) {
  char buffer[4];
  const std::size_t n = appendUtf8(c, buffer, 0);
  out.append(buffer, n);
}

int colourIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  const std::uint32_t rgb =
      (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
  for (std::size_t i = 0; i < platform::kStandardPalette.size(); ++i) {
    if (platform::kStandardPalette[i] == rgb) return static_cast<int>(i);
  }
  return -2;
}

// In the child that forkpty made, the session's leader: the stand-in shell of
// a shell job. It starts the program in a process group of its own, makes
// that the terminal's foreground group, says its pid on `report`, and waits
// for its end (leaving its stops to whoever sends them), which it then ends
// as: the same exit status, or the same signal. Only what is safe between
// fork and exec.
[[noreturn]] void runShellJob(char** argv, char** envp, int report) {
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    execvpe(argv[0], argv, envp);
    _exit(127);
  }
  if (job < 0) _exit(127);
  setpgid(job, job);
  ::signal(SIGTTOU, SIG_IGN);  // as a shell, which is not in the foreground from now on
  tcsetpgrp(0, job);
  while (write(report, &job, sizeof job) < 0 && errno == EINTR) {
  }
  close(report);
  int status = 0;
  while (waitpid(job, &status, 0) < 0) {
    if (errno != EINTR) _exit(127);
  }
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

}  // namespace

struct PtyTerminalCallbacks {
  static void output(const char* s, std::size_t len, void* user) {
    static_cast<PtyTerminal*>(user)->replies_.append(s, len);
  }
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    switch (prop) {
      // clang-format off
      case VTERM_PROP_CURSORVISIBLE: self->visible_ = value->boolean != 0; break;
      case VTERM_PROP_CURSORBLINK: self->blinking_ = value->boolean != 0; break;
      // clang-format on
      case VTERM_PROP_CURSORSHAPE:
        self->look_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorLook::underline
                      : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorLook::bar
                                                                         : CursorLook::block;
        break;
      default:
        break;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<PtyTerminal*>(user)->bells_;
    return 1;
  }
};

namespace {

const VTermScreenCallbacks kScreenCallbacks{
    nullptr,                             // damage
    nullptr,                             // moverect
    nullptr,                             // movecursor
    &PtyTerminalCallbacks::setTermProp,  // settermprop
    &PtyTerminalCallbacks::bell,         // bell
    nullptr,                             // resize
    nullptr,                             // sb_pushline
    nullptr,                             // sb_popline
};

}  // namespace

PtyTerminal::PtyTerminal(std::vector<std::string> argv, PtyOptions options)
    : options_(std::move(options)) {
  if (argv.empty()) throw std::invalid_argument("PtyTerminal: no program");
  std::vector<std::string> env = childEnvironment(options_);
  std::vector<char*> argp = pointers(argv);
  std::vector<char*> envp = pointers(env);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  // The stop signals are blocked across the fork: the child sets their
  // actions to the defaults first, so that one sent at once is neither lost
  // to an action inherited from the test (a shell starts background jobs
  // with SIGINT and SIGQUIT ignored) nor taken by the test's own.
  sigset_t stops;
  sigemptyset(&stops);
  for (const int s : kStopSignals) sigaddset(&stops, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&stops, s);
  // The child waits at `go` until the modes it will find have been read: a
  // program that starts fast would otherwise have changed them already.
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) fail("pipe2");
  // A shell job's shell says its job's pid here.
  int jobPid[2];
  if (pipe2(jobPid, O_CLOEXEC) != 0) fail("pipe2");
  const bool shellJob = options_.shellJob;
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // The child: only what is safe between fork and exec. It starts with
    // the default signal actions and an empty mask.
    for (const int s : kStopSignals) ::signal(s, SIG_DFL);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(go[1]);
    char byte = 0;
    while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
    }
    if (shellJob) runShellJob(argp.data(), envp.data(), jobPid[1]);
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(go[0]);
  close(jobPid[1]);
  if (pid_ < 0) {
    close(go[1]);
    close(jobPid[0]);
    fail("forkpty");
  }
  const bool found = tcgetattr(master_, &foundModes_) == 0;
  if (found) initialModes_ = terminalModes();
  close(go[1]);  // the child goes on to its exec
  program_ = pid_;
  if (shellJob) {
    pid_t job = -1;
    while (read(jobPid[0], &job, sizeof job) < 0 && errno == EINTR) {
    }
    program_ = job;
  }
  close(jobPid[0]);
  if (!found) fail("tcgetattr");
  if (program_ <= 0) fail("the shell job did not start");
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  vt_ = vterm_new(options_.rows, options_.columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtyTerminalCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  if (options_.cursorShape != 0)
    feedEmulator("\x1b[" + std::to_string(options_.cursorShape) + " q");
  foundLook_ = look_;
  foundBlinking_ = blinking_;
  cursorColour_ = options_.cursorColour.value_or("");
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && !status_) {
    if (program_ != pid_ && program_ > 0) kill(program_, SIGKILL);
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) ::close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

// Returns once every byte is written, which may take several partial writes; output read meanwhile
// is emulated as usual.
void PtyTerminal::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The program is not reading yet: keep its output flowing meanwhile.
      pumpOnce(10ms);
    } else {
      fail("write to the pseudo-terminal");
    }
  }
}

void PtyTerminal::reply(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // Waits for room without reading: pumpOnce is the caller here, and calling it again would
      // nest reads and replies.
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, 10);
    } else {
      return;  // the program has gone; its queries need no answer
    }
  }
}

// libvterm does not pass every CSI u form on, nor knows the cursor's colour,
// so the keyboard protocol and the OSCs are read here from the raw output: the
// bytes go to the emulator up to the end of each such sequence, then the
// sequence is acted on, which keeps the replies in the order of the queries.
void PtyTerminal::emulate(std::string_view bytes) {
  std::size_t fed = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    switch (csiState_) {
      case CsiState::none:
        csiState_ = b == '\x1b' ? CsiState::escape : CsiState::none;
        break;
      case CsiState::escape:
        if (b == '[') {
          csiState_ = CsiState::introduced;
          csi_.clear();
        } else if (b == ']') {
          csiState_ = CsiState::command;
          csi_.clear();
        } else {
          csiState_ = b == '\x1b' ? CsiState::escape : CsiState::none;
        }
        break;
      case CsiState::command:
      case CsiState::commandEscape:
        if (b == '\a' || (csiState_ == CsiState::commandEscape && b == '\\')) {
          csiState_ = CsiState::none;
          vterm_input_write(vt_, bytes.data() + fed, i + 1 - fed);
          fed = i + 1;
          operatingSystemCommand(csi_);
        } else if (csiState_ == CsiState::commandEscape) {
          csiState_ = b == '[' ? CsiState::introduced : CsiState::none;  // broken off
          csi_.clear();
        } else if (b == '\x1b') {
          csiState_ = CsiState::commandEscape;
        } else {
          csi_ += b;
        }
        break;
      case CsiState::introduced:
        if (b >= 0x40 && b <= 0x7E) {
          csiState_ = CsiState::none;
          if (b == 'u' && options_.kittyKeyboard && !csi_.empty() &&
              std::string_view("?<=>").find(csi_[0]) != std::string_view::npos) {
            vterm_input_write(vt_, bytes.data() + fed, i + 1 - fed);
            fed = i + 1;
            keyboardProtocol(csi_[0], csi_.substr(1));
          }
        } else if (b >= 0x20 && b <= 0x3F) {
          csi_ += b;
        } else {
          csiState_ = b == '\x1b' ? CsiState::escape : CsiState::none;
        }
        break;
    }
  }
  vterm_input_write(vt_, bytes.data() + fed, bytes.size() - fed);
}

// OSC 12 sets the cursor's colour, or asks for it (answered only by a
// terminal given one); OSC 112 resets it to the terminal's own default, which
// is not the colour found when the terminal was given one.
void PtyTerminal::operatingSystemCommand(const std::string& command) {
  if (command == "12;?") {
    if (options_.cursorColour) replies_ += "\x1b]12;" + *options_.cursorColour + "\x1b\\";
  } else if (command.starts_with("12;")) {
    cursorColour_ = command.substr(3);
  } else if (command == "112") {
    cursorColour_.clear();  // the terminal's own, whatever it was given before
  }
}

void PtyTerminal::keyboardProtocol(char leader, const std::string& parameters) {
  std::vector<long> args;
  std::size_t at = 0;
  while (at <= parameters.size() && !parameters.empty()) {
    const std::size_t end = std::min(parameters.find(';', at), parameters.size());
    const std::string field = parameters.substr(at, end - at);
    args.push_back(field.empty() ? -1 : std::atol(field.c_str()));
    at = end + 1;
  }
  const auto arg = [&](std::size_t i, long fallback) {
    return i < args.size() && args[i] >= 0 ? args[i] : fallback;
  };
  switch (leader) {
    case '?': {  // query: the flags in force
      const int flags = keyboardFlags_.empty() ? 0 : keyboardFlags_.back();
      replies_ += "\x1b[?" + std::to_string(flags) + "u";
      break;
    }
    case '>':
      keyboardFlags_.push_back(static_cast<int>(arg(0, 0)));
      break;
    case '<':
      for (long n = arg(0, 1); n > 0 && !keyboardFlags_.empty(); --n) keyboardFlags_.pop_back();
      break;
    case '=':
      if (keyboardFlags_.empty()) keyboardFlags_.push_back(0);
      keyboardFlags_.back() = static_cast<int>(arg(0, 0));
      break;
    default:
      break;
  }
}

// Does at most one read, and returns true only if it brought bytes.
bool PtyTerminal::pumpOnce(std::chrono::milliseconds timeout) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  const int ready = poll(&p, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    // EIO: every holder of the terminal has closed it. Do not spin on it.
    // poll reports the hang-up at once, so wait a little instead.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // At most 20 ms: a timeout of 50 sleeps 20000 microseconds, and a timeout of 0 does not
      // sleep, which lets waitForExit finish its drain at once.
      usleep(static_cast<useconds_t>(std::min<long>(timeout.count(), 20) * 1000));
    }
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(n));
  emulate(std::string_view(buffer, static_cast<std::size_t>(n)));
  if (!replies_.empty()) {
    std::string pending;
    pending.swap(replies_);
    reply(pending);
  }
  return true;
}

// Each read starts the quiet period afresh. The limit is checked between reads, so the last wait
// can pass it by up to `quiet`.
void PtyTerminal::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end && pumpOnce(quiet)) {
  }
}

bool PtyTerminal::waitUntil(const std::function<bool()>& predicate,
                            std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // The predicate comes before the time check, so it is tested even with a zero timeout and once
    // more after the last read.
    if (predicate()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    // Slices of at most 50 ms let a predicate that doesn't depend on output be tested again while
    // the program is silent.
    pumpOnce(std::min<std::chrono::milliseconds>(left, 50ms));
  }
}

// Text must lie within one row; a match broken over two rows is not found. Rows are searched
// untrimmed, so `utf8` may end in spaces.
bool PtyTerminal::waitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
  return waitUntil(
      [&] {
        for (int r = 1; r <= options_.rows; ++r) {
          if (rowCells(r).find(utf8) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

// The whole row must be equal after its trailing blanks are cut, so a `utf8` ending in a space
// can't match.
bool PtyTerminal::waitForRow(int row, std::string_view utf8, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return rowText(row) == utf8; }, timeout);
}

std::string PtyTerminal::cellText(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  std::string text;
  // Zero is an empty cell and -1 the second half of a wide character; both read as a space, so
  // later columns keep their place.
  if (cell.chars[0] == 0 || cell.chars[0] == static_cast<std::uint32_t>(-1)) return " ";
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    appendUtf8To(text, static_cast<char32_t>(cell.chars[i]));
  }
  return text;
}

// Looks at the cell's first character only. An empty cell gives 0x20, printable ASCII maps to
// itself, and the rest is looked up in the code page from 1 up, so 0 is never returned.
std::optional<std::uint8_t> PtyTerminal::cellByte(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  const char32_t c = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  for (std::size_t b = 1; b < kCodePage866.size(); ++b) {
    if (kCodePage866[b] == c) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

std::string PtyTerminal::rowCells(int row) const {
  std::string text;
  for (int c = 1; c <= options_.columns; ++c) text += cellText(row, c);
  return text;
}

// Written spaces at the end of a row are cut along with cells never touched.
std::string PtyTerminal::rowText(int row) const {
  std::string text = rowCells(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtyTerminal::screenText() const {
  std::string text;
  for (int r = 1; r <= options_.rows; ++r) text += rowText(r) + "\n";
  return text;
}

CellStyle PtyTerminal::cellStyle(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellStyle style;
  style.foreground = colourIndex(cell.fg, true);
  style.background = colourIndex(cell.bg, false);
  style.blink = cell.attrs.blink != 0;
  style.bold = cell.attrs.bold != 0;
  style.reverse = cell.attrs.reverse != 0;
  return style;
}

int pcColour(int terminalColour) {
  constexpr std::array<int, 8> kPcOfTerminal{0, 4, 2, 6, 1, 5, 3, 7};
  if (terminalColour < 0 || terminalColour > 15) return terminalColour;
  return kPcOfTerminal[static_cast<std::size_t>(terminalColour % 8)] +
         (terminalColour >= 8 ? 8 : 0);
}

// The style the next character would get, whereas cellStyle reads one already written.
CellStyle PtyTerminal::penStyle() const {
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue value{};
  CellStyle style;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  style.foreground = colourIndex(value.color, true);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  style.background = colourIndex(value.color, false);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
  style.blink = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
  style.bold = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  style.reverse = value.boolean != 0;
  return style;
}

// Bypasses output_ and the keyboard tracking, so a test's own probe is not recorded as something
// the program wrote.
void PtyTerminal::feedEmulator(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

CursorState PtyTerminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // libvterm's state supplies just the position here; the rest was gathered by setTermProp.
  return CursorState{pos.row + 1, pos.col + 1, visible_, look_, blinking_};
}

void PtyTerminal::resize(int rows, int columns) {
  options_.rows = rows;
  options_.columns = columns;
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // A changed size makes the kernel send SIGWINCH to the foreground process group. The emulator
  // already has the new size when the redraw is read.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void PtyTerminal::signal(int number) {
  if (program_ > 0 && !status_) kill(program_, number);
}

bool PtyTerminal::stopped() const {
  if (program_ <= 0 || status_) return false;
  // The state letter follows the parenthesised command name in /proc/pid/stat.
  std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
  const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
  const std::size_t at = text.rfind(')');
  return at != std::string::npos && at + 2 < text.size() && text[at + 2] == 'T';
}

// Must not reap twice, hence the early return. A stopped child counts as running, since waitpid
// isn't asked for stops.
bool PtyTerminal::running() {
  if (status_) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    waitStatus_ = status;
    // Follows the shell's convention: exit 3 gives 3, and death by SIGTERM gives 128 + 15 = 143.
    // waitStatus_ keeps the raw form, which tells that from an ordinary exit with 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

std::optional<int> PtyTerminal::waitForExit(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (running()) {
    if (Clock::now() >= end) return std::nullopt;
    // Reading goes on during the wait, because a program blocked on a full terminal could not
    // reach its end.
    pumpOnce(20ms);
  }
  // What the program wrote last is still in the terminal's buffer.
  while (pumpOnce(0ms)) {
  }
  return status_;
}

// Puts the four flag words and each control character into one hexadecimal string, so two states
// can be compared as text.
std::string PtyTerminal::terminalModes() const {
  termios t{};
  if (tcgetattr(master_, &t) != 0) fail("tcgetattr");
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%x:%x:%x:%x", t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag);
  std::string modes = buffer;
  for (cc_t c : t.c_cc) {
    std::snprintf(buffer, sizeof buffer, ":%x", c);
    modes += buffer;
  }
  return modes;
}

}  // namespace vornellumbrik::test
