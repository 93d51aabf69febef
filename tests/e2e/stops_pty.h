// A pseudo-terminal for the stop tests: the real binary (or any command) runs
// in it with libvterm as the terminal, and the test reads the screen, sends
// keys and signals, and compares the terminal with how it was found.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace vornellumbrik::stops_e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The real binary in a pseudo-terminal of its own, with libvterm as the
// terminal. The test keeps the slave side open to read its modes.
class PtyRun {
 public:
  explicit PtyRun(bool announceKeyboardProtocol,
                  std::vector<std::string> command = {VORNELLUMBRIK_BINARY}, int rows = 25,
                  int cols = 80)
      : rows_(rows), cols_(cols), announceProtocol_(announceKeyboardProtocol) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &found_);

    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &PtyRun::answer, this);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks{nullptr, nullptr, nullptr, &PtyRun::setTermProp,
                                                nullptr, nullptr, nullptr, nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);

    // The stop signals are blocked across the fork: the child sets their
    // actions to the defaults first, so that one sent at once is neither lost
    // to an action inherited from the test (a shell starts background jobs
    // with SIGINT and SIGQUIT ignored) nor taken by the test's own.
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&stops, s);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    pid_ = fork();
    if (pid_ != 0) pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid_ == 0) {
      for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(s, SIG_DFL);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      // The child starts with the default signal actions and an empty mask.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      std::vector<char*> argv;
      for (std::string& a : command) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }

  ~PtyRun() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (vt_ != nullptr) vterm_free(vt_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  void send(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "write to the terminal";
  }
  void signal(int sig) { kill(pid_, sig); }

  // Reads what the program wrote for up to `timeout`, or until `until` holds.
  template <typename Until>
  bool pumpUntil(Until until, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      if (until()) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 20)));
      if (ready > 0 && (p.revents & POLLIN) != 0) readSome();
      reap();
    }
  }
  void pump(Clock::duration length) {
    pumpUntil([] { return false; }, length);
  }
  bool waitForText(const std::string& text, Clock::duration timeout = 5s) {
    return pumpUntil([&] { return status_ || screenText().find(text) != std::string::npos; },
                     timeout) &&
           screenText().find(text) != std::string::npos;
  }
  // The wait status of the ended program, after everything it wrote was read.
  std::optional<int> waitExit(Clock::duration timeout = 5s) {
    pumpUntil([&] { return status_.has_value(); }, timeout);
    if (status_) pump(30ms);  // what is still in the terminal's buffer
    return status_;
  }

  std::string row(int r) const {
    std::vector<char> text(static_cast<std::size_t>(cols_) * 4 + 1);
    const VTermRect rect{r, r + 1, 0, cols_};
    const std::size_t n = vterm_screen_get_text(screen_, text.data(), text.size() - 1, rect);
    std::string s(text.data(), n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::string screenText() const {
    std::string s;
    for (int r = 0; r < rows_; ++r) s += row(r) + "\n";
    return s;
  }
  const std::string& raw() const { return raw_; }

  // Every difference from the terminal as it was before the program started,
  // one line each; empty when it was given back as found.
  std::string differencesFromFound() {
    std::string out;
    termios now{};
    tcgetattr(slave_, &now);
    if (now.c_iflag != found_.c_iflag) out += "input modes differ\n";
    if (now.c_oflag != found_.c_oflag) out += "output modes differ\n";
    if (now.c_cflag != found_.c_cflag) out += "control modes differ\n";
    if (now.c_lflag != found_.c_lflag) out += "local modes differ (echo, canonical, signals)\n";
    if (std::memcmp(now.c_cc, found_.c_cc, sizeof now.c_cc) != 0)
      out += "control characters differ\n";
    if (!cursorVisible_) out += "cursor hidden\n";

    // Private modes the program may switch: each ends as the terminal began.
    for (const auto& [mode, on] : privateModes()) {
      const bool foundOn = mode == 25 || mode == 7;  // visible cursor, auto-wrap
      if (on != foundOn)
        out += "private mode " + std::to_string(mode) + (on ? " left on\n" : " left off\n");
    }
    static const std::regex shape("\x1b\\[([0-9]*) q");
    std::string lastShape;
    for (std::sregex_iterator i(raw_.begin(), raw_.end(), shape), end; i != end; ++i)
      lastShape = (*i)[1];
    if (!lastShape.empty() && lastShape != "0") out += "cursor shape " + lastShape + " left\n";
    if (keyboardProtocolDepth() != 0) out += "keyboard protocol left pushed\n";

    // The pen and the scroll region, as the next program would meet them: a
    // marker on the top row, a line feed on the bottom row must scroll it
    // away, and a character written now must have the default attributes.
    const std::string probe = "\x1b[1;1H@@TOP@@\x1b[" + std::to_string(rows_) + ";1H\nZ";
    vterm_input_write(vt_, probe.data(), probe.size());
    if (row(0).find("@@TOP@@") != std::string::npos) out += "scroll region not reset\n";
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{pos.row, pos.col - 1}, &cell);
    if (cell.chars[0] != 'Z') out += "probe not written where expected\n";
    if (cell.attrs.bold || cell.attrs.underline || cell.attrs.italic || cell.attrs.blink ||
        cell.attrs.reverse || cell.attrs.strike) {
      out += "attributes not reset\n";
    }
    if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
      out += "colours not reset\n";
    }
    return out;
  }

 private:
  static void answer(const char* bytes, std::size_t len, void* user) {
    auto* self = static_cast<PtyRun*>(user);
    if (::write(self->master_, bytes, len) < 0) {
      // The program has gone; nothing to answer.
    }
  }
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<PtyRun*>(user)->cursorVisible_ = value->boolean != 0;
    return 1;
  }

  void readSome() {
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    const std::size_t from = raw_.size() > 8 ? raw_.size() - 8 : 0;
    raw_.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    // libvterm does not know the progressive keyboard protocol; a test that
    // wants it announced answers the query as a terminal with it would.
    if (announceProtocol_) {
      for (std::size_t at = raw_.find("\x1b[?u", from); at != std::string::npos;
           at = raw_.find("\x1b[?u", at + 1)) {
        if (at >= answeredUpTo_) {
          send("\x1b[?0u");
          answeredUpTo_ = at + 1;
        }
      }
    }
  }
  void reap() {
    if (status_ || pid_ <= 0) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  }

  // The last setting of each DEC private mode in the output.
  std::map<int, bool> privateModes() const {
    std::map<int, bool> modes;
    static const std::regex set("\x1b\\[\\?([0-9;]+)([hl])");
    for (std::sregex_iterator i(raw_.begin(), raw_.end(), set), end; i != end; ++i) {
      const std::string params = (*i)[1];
      const bool on = (*i)[2] == "h";
      std::size_t at = 0;
      while (at <= params.size()) {
        const std::size_t semi = std::min(params.find(';', at), params.size());
        if (semi > at) modes[std::stoi(params.substr(at, semi - at))] = on;
        at = semi + 1;
      }
    }
    return modes;
  }
  // Pushes (CSI > flags u) less pops (CSI < n u) of the keyboard protocol.
  int keyboardProtocolDepth() const {
    int depth = 0;
    static const std::regex stack("\x1b\\[([<>])([0-9]*)u");
    for (std::sregex_iterator i(raw_.begin(), raw_.end(), stack), end; i != end; ++i) {
      if ((*i)[1] == ">") {
        ++depth;
      } else {
        const std::string n = (*i)[2];
        depth -= n.empty() ? 1 : std::stoi(n);
        if (depth < 0) depth = 0;
      }
    }
    return depth;
  }

  int rows_;
  int cols_;
  bool announceProtocol_;
  int master_ = -1;
  int slave_ = -1;
  termios found_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string raw_;
  std::size_t answeredUpTo_ = 0;
  bool cursorVisible_ = true;
};

}  // namespace vornellumbrik::stops_e2e
