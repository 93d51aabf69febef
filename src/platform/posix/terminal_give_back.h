// What a run changes on its terminal besides the cells and their colours,
// and the sequences that give it back as it was found: the cursor's shape
// and colour as the terminal said they were at the start (or its own
// defaults, where it did not say), the cursor shown, the mouse reports off
// and the keyboard protocol popped; and the terminal's modes. The screen and
// the keyboard side tell it what they set and what the terminal answered;
// they write its sequences at the end and for a stop, and it keeps them
// ready, with the modes, for a crash, whose handler may only write what was
// prepared (crash_hand_back.h). Any thread.
#pragma once

#include <termios.h>

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "platform/posix/crash_hand_back.h"

namespace vornellumbrik::platform {

class TerminalGiveBack {
 public:
  // For the Linux console, whose cursor takes sequences of its own.
  explicit TerminalGiveBack(bool linuxConsole = false) : linuxConsole_(linuxConsole) {}
  // No longer the one a crash gives back, if it was.
  ~TerminalGiveBack();
  TerminalGiveBack(const TerminalGiveBack&) = delete;
  TerminalGiveBack& operator=(const TerminalGiveBack&) = delete;

  // This one is what a crash gives back from now on (CrashHandlers).
  void armForCrashes();

  // The terminal's answers to the start's queries: DECSCUSR's parameter for
  // the cursor's shape, and its cursor's colour as it wrote it.
  void cursorShapeFound(int shape);
  void cursorColourFound(const std::string& colour);

  // What the run has done to the terminal.
  // The terminal `fd` is in raw mode, found in `modes`; or no longer.
  void rawModeTaken(int fd, const termios& modes);
  void rawModeGivenBack();
  // The screen has drawn on it (its cursor, scroll region and attributes are
  // the run's), and has set the cursor's colour.
  void drawn();
  void cursorColourSet();
  // Mouse reports on or off; the keyboard protocol pushed or popped.
  void mouseReports(bool on);
  void keyboardProtocol(bool pushed);
  // The terminal handed back for a stop, and taken again after it: while it
  // is handed back a crash gives nothing back.
  void handedBack(bool back);

  // The cursor as found: its shape, its colour where the run set one, shown.
  void appendCursor(std::string& out) const;
  // The keyboard side as found: mouse reports off, the protocol popped, where
  // the run changed them.
  void appendKeyboard(std::string& out) const;

 private:
  void appendCursorLocked(std::string& out) const;
  void appendKeyboardLocked(std::string& out) const;
  void publish();

  const bool linuxConsole_;
  mutable std::mutex mutex_;
  std::optional<int> foundShape_;
  std::optional<std::string> foundColour_;
  int fd_ = -1;
  bool raw_ = false;
  termios modes_{};
  bool drawn_ = false;
  bool colourSet_ = false;
  bool mouse_ = false;
  bool protocol_ = false;
  bool handedBack_ = false;
  bool armed_ = false;
  // Two records, one of them published: the next is written in the other.
  std::array<CrashRecord, 2> records_{};
  std::size_t published_ = 0;
};

}  // namespace vornellumbrik::platform
