// The terminal given back when the program crashes: a fault (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL), an abort (SIGABRT), a trap (SIGTRAP, SIGSYS), or one of
// these sent with kill. The handler does only what is safe in a handler: it
// writes the bytes prepared beforehand (CrashRecord, kept up to date by the
// terminal's owner as the run changes the terminal), puts the terminal's
// modes back, restores the disposition it found, and lets the signal take
// its course: the process ends by the same signal, with its wait status and
// its core dump as they would have been (a real fault happens again at its
// instruction; a sent signal, or a trap, which would not, is raised again).
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>

namespace vornellumbrik::platform {

// What a crash writes to the terminal, and the modes it puts back.
struct CrashRecord {
  int fd = -1;
  bool restoreModes = false;
  termios modes{};
  std::array<char, 512> bytes{};
  std::size_t length = 0;
};

// The record the crash handlers give back from now on; null for none. The
// record must stay unchanged while it is published: publish another one to
// change it.
void publishCrashRecord(const CrashRecord* record);

// The handlers of the crash signals, installed while it lives (by the first
// of two alive at once).
class CrashHandlers {
 public:
  CrashHandlers();
  ~CrashHandlers();
  CrashHandlers(const CrashHandlers&) = delete;
  CrashHandlers& operator=(const CrashHandlers&) = delete;

  static constexpr std::array<int, 7> kSignals{SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                               SIGABRT, SIGTRAP, SIGSYS};

 private:
  bool installed_;
};

}  // namespace vornellumbrik::platform
