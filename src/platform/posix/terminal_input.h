// The keyboard of a real terminal. A reader thread waits on the terminal,
// decodes its bytes into PC key events (TerminalDecoder), shows every event to the
// installed key watcher and puts the presses it lets pass into a type-ahead
// buffer, then rings the doorbell. It also takes the terminal's answers to our
// queries (keyboard protocol, device attributes, cursor position, the
// cursor's shape and colour as found), which never reach the keys. Nothing
// waits for the start-up answers: the keyboard protocol is switched on when
// the terminal's answer comes, so a terminal that answers nothing delays
// nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/doorbell.h"
#include "platform/keyboard.h"
#include "platform/open_result.h"
#include "platform/pc/key_buffer.h"
#include "platform/posix/raw_mode.h"
#include "platform/posix/terminal_decoder.h"
#include "platform/posix/terminal_give_back.h"
#include "platform/posix/terminal_traits.h"
#include "platform/posix/wake_channel.h"

namespace vornellumbrik::platform {

class TerminalInput {
 public:
  // Takes the terminal `ttyFd` (open for reading and writing; it stays the
  // caller's): raw mode on, the reader thread started, the terminal asked
  // for its cursor's shape and colour (but the Linux console), whether it
  // knows the keyboard protocol, and for its device attributes (which every
  // terminal answers, after the other answers); in st, mouse reports on.
  // Returns at once; the protocol is switched on when the terminal's answer
  // comes. Refused, with the line to show, when ttyFd is no terminal or the
  // reader cannot be set up; the terminal has seen nothing then. Typed text
  // is read in `traits.charset`, with the terminal's own key sequences. What
  // it changes and finds is told to `giveBack` (one of its own when none is
  // given), which must outlive it.
  static OpenResult<TerminalInput> open(int ttyFd, Doorbell& doorbell,
                                        const TerminalTraits& traits = {},
                                        TerminalGiveBack* giveBack = nullptr);
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  Keyboard& keyboard() { return keys_; }

  // Asks the terminal where its cursor is (CSI 6n); the 1-based row and
  // column, or nothing when no answer came within `timeout`.
  std::optional<std::pair<int, int>> queryCursorPosition(std::chrono::milliseconds timeout);
  // Whether the terminal took the progressive keyboard protocol (CSI u), as
  // far as its answers have come.
  bool keyboardProtocolActive() const { return protocolActive_.load(); }
  // Waits until the terminal has answered the start-up queries (its device
  // attributes have come, and with the protocol switched on, its flags), or
  // `timeout` has passed; whether it answered. For a program that must know
  // the keyboard protocol before it goes on; the calculator never waits.
  bool waitForAnswers(std::chrono::milliseconds timeout);

  // Gives the terminal back for a stop of the process (its modes, the
  // keyboard protocol popped) and takes it again after the continue.
  void suspend();
  void resume();
  // Ctrl+Break pressed and released, as if typed (for SIGINT).
  void deliverBreak() { keys_.deliverBreak(); }
  // Stops the reader, pops the keyboard protocol, restores the modes. Safe to
  // call twice, and from the destructor.
  void close();

  // How long a lone ESC waits for more before it is the Esc key.
  static constexpr std::chrono::milliseconds kEscapeTimeout{40};
  // How long a sequence, a string or a character that has begun (ESC [,
  // ESC O, ESC ], a UTF-8 lead byte, ...) waits for its rest, which a slow or
  // remote link may bring well after the first bytes: as long as ncurses
  // waits for any ESC. Only a key with that start that is typed alone (Alt+[,
  // Alt+O) waits that long to act.
  static constexpr std::chrono::milliseconds kSequenceTimeout{1000};
  // The protocol flags asked for: disambiguate escape codes, report event
  // types (releases), report alternate keys, report all keys as escape codes
  // (modifier keys are then reported too), report the associated text.
  static constexpr int kProtocolFlags = 1 | 2 | 4 | 8 | 16;

 private:
  TerminalInput(int ttyFd, Doorbell& doorbell, std::unique_ptr<RawMode> rawMode,
                std::unique_ptr<WakeChannel> wake, const TerminalTraits& traits,
                TerminalGiveBack* giveBack);
  void giveBackKeyboard();
  void takeKeyboardAgain();
  void askAtStart();
  void takeProtocolFlags(int flags);
  void readerLoop();
  void dispatch(std::vector<TerminalToken>& events);
  void wakeReader();
  void send(std::string_view sequence);

  const int tty_;
  const std::unique_ptr<TerminalGiveBack> ownGiveBack_;  // when none was given
  TerminalGiveBack& giveBack_;
  const bool asksStrings_;     // the cursor's shape and colour are asked for
  const bool mouseReporting_;  // mouse reports on while the terminal is the run's
  KeyBuffer keys_;
  std::unique_ptr<RawMode> rawMode_;
  const std::unique_ptr<WakeChannel> wake_;  // the reader's: wakes it to look again
  TerminalDecoder decoder_;                  // the reader thread's own

  std::mutex mutex_;  // guards the answers below and the suspend state
  std::condition_variable answered_;
  std::optional<std::pair<int, int>> cursorAnswer_;
  bool flagsAnswered_ = false;   // the terminal knows the protocol
  bool flagsConfirmed_ = false;  // and has said which flags it took
  bool attributesAnswered_ = false;
  bool suspended_ = false;
  bool closed_ = false;

  std::atomic<bool> expectingCursor_{false};
  std::atomic<bool> reportsReleases_{false};
  std::atomic<bool> protocolActive_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> readingPaused_{false};
  std::thread reader_;
};

}  // namespace vornellumbrik::platform
