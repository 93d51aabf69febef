// The pseudo-terminal harness: the program started on a pseudo-terminal of
// the test's own, its output fed to the emulator, and the emulator's answers
// to its queries written back.
#include "support/pty_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace vornellumbrik::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string nameOf(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

// The test's environment with TERM set and its entry read from the tests'
// own terminfo, the variables that tell the terminal dropped, the locale's
// variables dropped (so the terminal is UTF-8, as the emulator reads it,
// whatever locale the machine runs tests in), and the options' applied.
ChildOptions childOptions(const PtyOptions& options, const PseudoTerminal& pty) {
  ChildOptions child{.inheritEnvironment = true,
                     .input = pty.stream(),
                     .output = pty.stream(),
                     .error = pty.stream()};
  child.unset = {"TERM",     "COLORTERM", "COLUMNS",       "LINES",    "KITTY_WINDOW_ID", "TMUX",
                 "TERMINFO", "LANG",      "TERMINFO_DIRS", "LANGUAGE", "LOCPATH"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string name = nameOf(*e);
    if (name.starts_with("LC_")) child.unset.push_back(name);
  }
  const auto given = [&](const std::string& name) {
    return std::any_of(options.environment.begin(), options.environment.end(),
                       [&](const std::string& x) { return nameOf(x) == name; });
  };
  child.environment.push_back("TERM=" + options.term);
  if (!given("TERMINFO"))
    child.environment.push_back(std::string("TERMINFO=") + VORNELLUMBRIK_TEST_TERMINFO);
  child.environment.insert(child.environment.end(), options.environment.begin(),
                           options.environment.end());
  return child;
}

// In the child, the terminal's session leader: the stand-in shell of a shell
// job. It starts the program in a process group of its own, makes that the
// terminal's foreground group, says its pid on descriptor 3, and waits for
// its end (leaving its stops to whoever sends them), which it then ends as:
// the same exit status, or the same signal. Only what is safe between fork
// and exec.
[[noreturn]] void runShellJob(char** argv, char** envp) {
  constexpr int kReport = 3;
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
  while (write(kReport, &job, sizeof job) < 0 && errno == EINTR) {
  }
  close(kReport);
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

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

PtyTerminal::PtyTerminal(const std::vector<std::string>& argv, PtyOptions options)
    : options_(std::move(options)),
      pty_(options_.rows, options_.columns),
      screen_(options_.rows, options_.columns,
              {.kittyKeyboard = options_.kittyKeyboard,
               .answerQueries = options_.answerQueries,
               .cursorColour = options_.cursorColour}),
      // The modes the program finds, read before it can change them.
      foundModes_(pty_.modes()),
      initialModes_(PseudoTerminal::modesText(foundModes_)),
      child_(start(argv)) {
  program_ = child_.pid();
  if (!options_.shellJob) return;
  ::close(jobReport_[1]);
  pid_t job = -1;
  while (::read(jobReport_[0], &job, sizeof job) < 0 && errno == EINTR) {
  }
  ::close(jobReport_[0]);
  if (job <= 0) throw std::runtime_error("the shell job did not start");
  program_ = job;
}

// The terminal's cursor as the program finds it, then the program, or its
// stand-in shell.
ChildProcess PtyTerminal::start(const std::vector<std::string>& argv) {
  if (options_.cursorShape != 0) {
    screen_.feedDirectly("\x1b[" + std::to_string(options_.cursorShape) + " q");
  }
  foundLook_ = screen_.cursor().look;
  foundBlinking_ = screen_.cursor().blinking;
  ChildOptions child = childOptions(options_, pty_);
  if (!options_.shellJob) return ChildProcess(argv, child);
  if (pipe2(jobReport_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  child.passDescriptor = jobReport_[1];
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environmentFor(child);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(env);
  return ChildProcess([&]() -> int { runShellJob(argp.data(), envp.data()); }, child);
}

PtyTerminal::~PtyTerminal() {
  if (child_.running()) {
    // A shell job's shell ends as its job does.
    if (program_ != child_.pid() && program_ > 0) kill(program_, SIGKILL);
    child_.signal(SIGKILL);
    child_.wait();
  }
}

void PtyTerminal::signal(int number) {
  if (program_ == child_.pid()) {
    child_.signal(number);
  } else if (child_.running()) {
    kill(program_, number);
  }
}

bool PtyTerminal::stopped() const {
  if (program_ == child_.pid()) return child_.stopped();
  if (child_.waitStatus()) return false;
  // The state letter follows the parenthesised command name in /proc/pid/stat.
  std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
  const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
  const std::size_t at = text.rfind(')');
  return at != std::string::npos && at + 2 < text.size() && text[at + 2] == 'T';
}

void PtyTerminal::send(std::string_view bytes) {
  // The program is not reading yet: keep its output flowing meanwhile.
  pty_.write(bytes, [this] { pump(10ms); });
}

void PtyTerminal::answer(std::string_view bytes) {
  // A program that has gone needs no answer to its queries.
  pty_.write(bytes);
}

bool PtyTerminal::pump(std::chrono::milliseconds timeout) {
  const std::string bytes = pty_.read(timeout);
  if (bytes.empty()) return false;
  lastReadAt_ = Clock::now();
  output_ += bytes;
  screen_.feed(bytes);
  const std::string answers = screen_.takeAnswers();
  if (!answers.empty()) answer(answers);
  return true;
}

void PtyTerminal::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end && pump(quiet)) {
  }
}

bool PtyTerminal::waitUntil(const std::function<bool()>& predicate,
                            std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (predicate()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    pump(std::min<std::chrono::milliseconds>(left, 50ms));
  }
}

bool PtyTerminal::waitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return screen_.shows(utf8); }, timeout);
}

bool PtyTerminal::waitForRow(int row, std::string_view utf8, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return rowText(row) == utf8; }, timeout);
}

void PtyTerminal::resize(int rows, int columns) {
  screen_.resize(rows, columns);
  pty_.resize(rows, columns);
}

std::optional<int> PtyTerminal::waitForExit(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (child_.running()) {
    if (Clock::now() >= end) return std::nullopt;
    pump(20ms);
  }
  // What the program wrote last is still in the terminal's buffer.
  while (pump(0ms)) {
  }
  return child_.wait(0ms);
}

}  // namespace vornellumbrik::test
