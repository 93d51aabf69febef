// A program run in a pseudo-terminal and watched through a real terminal
// emulator (libvterm): the test types bytes, the program's output is pumped
// into the emulator, and the test reads back what a user would see — the text
// of the cells, their colours and blinking, the cursor — and how the program
// left the terminal's modes.
//
//   PtyTerminal term({binary}, {.rows = 25, .columns = 80});
//   ASSERT_TRUE(term.waitForText("U1"));
//   term.send("220\r");
//   EXPECT_EQ(term.rowText(3), "...");
//   EXPECT_EQ(pcColour(term.cellStyle(3, 1).foreground), 14);  // yellow
//   EXPECT_EQ(term.waitForExit(), 0);
//   EXPECT_EQ(term.terminalModes(), term.initialModes());
//
// tests/e2e/terminal_harness_test.cpp shows each part of it in a few lines.
//
// Every wait pumps the output (and answers the program's queries: a cursor
// report, device attributes, and — when asked for — the keyboard protocol
// query). Rows and columns count from 1, as on the program's own screen.
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/pseudo_terminal.h"
#include "support/terminal_emulator.h"

namespace vornellumbrik::test {

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // Answer the progressive keyboard protocol query (CSI ? u) as kitty does,
  // and keep track of the flags the program pushes and pops. Off: the query is
  // left unanswered, as by a terminal that does not know the protocol.
  bool kittyKeyboard = false;
  // Answer the cursor report and the device attributes; off, a terminal that
  // answers nothing at all.
  bool answerQueries = true;
  // The program's TERM, whose entry it reads from the tests' own terminfo
  // (TERMINFO); COLORTERM, TERMINFO_DIRS, the variables that tell kitty and
  // tmux, and the locale's (LANG, LC_*, LOCPATH) are removed unless given in
  // `environment`.
  std::string term = "xterm-256color";
  // NAME=VALUE strings added to (or replacing in) the test's own environment.
  std::vector<std::string> environment{};
  // The cursor's shape the terminal has when the program starts, as DECSCUSR
  // sets it (0: the emulator's own, a blinking block); the emulator answers
  // the program's question for it (DECRQSS).
  int cursorShape = 0;
  // The program runs as a shell's job: in a process group of its own, the
  // terminal's foreground one, whose parent is a stand-in shell in the
  // terminal's session that waits for its end. The kernel stops such a group
  // by SIGTSTP's own default action. By default the program is the session's
  // leader itself, as when a terminal runs it directly: its group is
  // orphaned, and the kernel drops that action there.
  bool shellJob = false;
  // The cursor's colour the terminal has when the program starts (given it
  // by someone before), and answers OSC 12 ; ? with, as xterm does; none: a
  // terminal that does not answer, its cursor in its own default colour.
  // Either way the harness keeps track of the colours the program gives the
  // cursor (OSC 12) and of resets to the terminal's own default (OSC 112).
  std::optional<std::string> cursorColour{};
};

class PtyTerminal {
 public:
  // Starts argv[0] (looked up in PATH when it has no slash) with its standard
  // streams on the pseudo-terminal, as the session leader with it as the
  // controlling terminal.
  explicit PtyTerminal(const std::vector<std::string>& argv, PtyOptions options = {});
  ~PtyTerminal();  // ends the program (SIGKILL, by its pid) if it still runs
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Types bytes, as a terminal sends them for keys (legacy or CSI u sequences).
  void send(std::string_view bytes);
  // Reads and emulates what the program wrote within `timeout`, answering
  // its queries; false when nothing came.
  bool pump(std::chrono::milliseconds timeout);
  // Reads and emulates the program's output until nothing more comes for
  // `quiet` (or `limit` passes).
  void settle(std::chrono::milliseconds quiet = 100ms, std::chrono::milliseconds limit = 5s);
  // Pumps until the predicate holds or the timeout passes; returns whether it held.
  bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = 5s);
  // Until the UTF-8 text stands anywhere on the screen (within one row).
  bool waitForText(std::string_view utf8, std::chrono::milliseconds timeout = 5s);
  // Until a row reads `utf8` (trailing blanks removed). The program draws the
  // blink itself, so a blinking row reads blank half the time: read it so.
  bool waitForRow(int row, std::string_view utf8, std::chrono::milliseconds timeout = 5s);

  // What the emulator shows.
  const TerminalEmulator& screen() const { return screen_; }
  std::string rowText(int row) const { return screen_.rowText(row); }
  std::string rowCells(int row) const { return screen_.rowCells(row); }
  std::string screenText() const { return screen_.screenText(); }
  std::string cellText(int row, int column) const { return screen_.cellText(row, column); }
  std::optional<std::uint8_t> cellByte(int row, int column) const {
    return screen_.cellByte(row, column);
  }
  CellStyle cellStyle(int row, int column) const { return screen_.cellStyle(row, column); }
  CursorState cursor() const { return screen_.cursor(); }
  // The attributes the terminal would give the next text written to it.
  CellStyle penStyle() const { return screen_.penStyle(); }
  int rows() const { return screen_.rows(); }
  int columns() const { return screen_.columns(); }
  // How many bells (BEL) the program has rung.
  int bells() const { return screen_.bells(); }
  // The keyboard protocol flags the program has pushed and not popped yet
  // (kittyKeyboard mode only; empty when none are in force).
  const std::vector<int>& keyboardFlagStack() const { return screen_.keyboardFlagStack(); }

  // The cursor's colour as the program last set it; the colour found when it
  // set none; "" for the terminal's own default.
  const std::string& cursorColour() const { return screen_.cursorColour(); }

  // Changes the pseudo-terminal's size (the program gets SIGWINCH).
  void resize(int rows, int columns);
  // Signals the program (by its pid; a shell job's own, not its shell's).
  void signal(int number);
  // Whether the program is stopped (by SIGSTOP or SIGTSTP) just now. A
  // program that stops itself does so a moment after it gave the terminal
  // back: a shell continues it only once it has seen the stop, and so must a
  // test, or the SIGCONT comes first and the stop after it lasts for ever.
  bool stopped() const;

  // Pumps output until the program has ended; its exit status, 128 + the
  // signal for a program killed by a signal, or nothing after the timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = 5s);
  bool running() { return child_.running(); }
  // The ended program's wait status as waitpid gave it, which tells an exit
  // with 128 + n from a death by signal n; nothing while it runs.
  std::optional<int> waitStatus() const { return child_.waitStatus(); }

  // The terminal modes of the pseudo-terminal (as `stty -g` shows them), now
  // and as they were when the program was started.
  std::string terminalModes() const { return PseudoTerminal::modesText(pty_.modes()); }
  const std::string& initialModes() const { return initialModes_; }
  // Hands bytes to the emulator as if the program had written them: to see
  // how the terminal treats what comes after (a shell's output), or to spoil
  // the screen the way a terminal's own reflow would.
  void feedEmulator(std::string_view bytes) { screen_.feedDirectly(bytes); }
  // Everything the program wrote, as received, and when the last of it was
  // read (before the emulator took it).
  const std::string& output() const { return output_; }
  std::chrono::steady_clock::time_point lastReadAt() const { return lastReadAt_; }

  // Every way in which the terminal differs from how the program found it,
  // one line each ("input modes differ", "cursor hidden", "scroll region not
  // reset", ...); empty when it was given back as found. Read from the modes,
  // from all the program wrote (private modes, cursor shape, keyboard protocol
  // pushes, in any mode), and from a probe written to the emulator as the next
  // program would write: so it is the last look at a run.
  std::string differencesFromFound();

  // The program's (a shell job's own, not its shell's).
  pid_t pid() const { return program_; }
  // When the program was started: just before its spawn.
  std::chrono::steady_clock::time_point startedAt() const { return child_.startedAt(); }

 private:
  ChildProcess start(const std::vector<std::string>& argv);
  void answer(std::string_view bytes);

  PtyOptions options_;
  PseudoTerminal pty_;
  TerminalEmulator screen_;
  termios foundModes_;
  std::string initialModes_;
  // The cursor's shape as the program found it.
  CursorLook foundLook_ = CursorLook::block;
  bool foundBlinking_ = true;
  std::string output_;
  std::chrono::steady_clock::time_point lastReadAt_;
  int jobReport_[2] = {-1, -1};  // a shell job's shell says its job's pid here
  ChildProcess child_;           // the program, or a shell job's stand-in shell; it ends first
  pid_t program_ = -1;           // the program
};

}  // namespace vornellumbrik::test
