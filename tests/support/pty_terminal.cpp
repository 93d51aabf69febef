// The pseudo-terminal harness: the program started on a pseudo-terminal of
// the test's own, its output fed to the emulator, and the emulator's answers
// to its queries written back.
#include "support/pty_terminal.h"

#include <signal.h>

#include <algorithm>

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

}  // namespace

PtyTerminal::PtyTerminal(const std::vector<std::string>& argv, PtyOptions options)
    : pty_(options.rows, options.columns),
      screen_(options.rows, options.columns,
              {.kittyKeyboard = options.kittyKeyboard, .answerQueries = options.answerQueries}),
      // The modes the program finds, read before it can change them.
      foundModes_(pty_.modes()),
      initialModes_(PseudoTerminal::modesText(foundModes_)),
      child_(argv, childOptions(options, pty_)) {}

PtyTerminal::~PtyTerminal() {
  if (child_.running()) {
    child_.signal(SIGKILL);
    child_.wait();
  }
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
