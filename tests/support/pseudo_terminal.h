// A pseudo-terminal of the test's own: the test holds the master side, as a
// terminal (emulator) would; the slave side is the terminal that a program
// is started on (Stream::terminal) or that a part under test is given (its
// descriptor). Its size, its line discipline's modes, and the bytes that
// cross it, every read bounded in time.
//
//   PseudoTerminal pty(25, 80);
//   ChildProcess program({binary}, {.input = pty.stream(), .output = pty.stream(),
//                                   .error = pty.stream()});
//   pty.write("220\r");
//   std::string shown = pty.read(100ms);
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "support/child_process.h"

namespace vornellumbrik::test {

class PseudoTerminal {
 public:
  // Throws std::runtime_error when there is none to be had.
  explicit PseudoTerminal(int rows = 25, int columns = 80);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }
  // The slave side as a standard stream of a program: its controlling
  // terminal.
  Stream stream() const { return Stream::terminal(slavePath_); }
  // The slave side opened by the test (not as its controlling terminal),
  // once; closed with the object. A terminal whose slave the test holds
  // never reads as hung up.
  int slave();

  // Changes the size (a program on it gets SIGWINCH).
  void resize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // The line discipline's modes now, and as a text to compare ("stty -g"'s
  // kind: the four flag words and the control characters).
  termios modes() const;
  static std::string modesText(const termios& modes);

  // Writes all of `bytes` on the master side, as typed; while the terminal
  // takes no more, `meanwhile` runs (a program that is not reading may be
  // waiting for its own output to be read), or a short wait. False when the
  // terminal has hung up.
  bool write(std::string_view bytes, const std::function<void()>& meanwhile = {});
  // What has come from the slave side within `timeout` (empty: nothing, or
  // hung up, in which case it waits no more than a short moment so that a
  // loop never spins on it).
  std::string read(std::chrono::milliseconds timeout);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  int rows_;
  int columns_;
};

}  // namespace vornellumbrik::test
