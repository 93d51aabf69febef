// Raw mode on a terminal as a guard: the keyboard's bytes come to the program
// as they are typed, and the modes found are put back on every way out.
#pragma once

#include <termios.h>

#include <memory>

#include "platform/open_result.h"

namespace vornellumbrik::platform {

class RawMode {
 public:
  // Switches the terminal `fd` to raw mode; refused, with the line to show,
  // when fd is no terminal.
  static OpenResult<RawMode> enter(int fd);
  ~RawMode();
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  // Puts back the modes found (for a stop of the process, and at the end).
  void restore();
  // Raw mode again, after a stop and continue.
  void reapply();
  // The modes found when raw mode was entered.
  const termios& original() const { return original_; }

  // The raw form of the modes `from`.
  static termios rawFrom(const termios& from);

 private:
  RawMode(int fd, const termios& original) : fd_(fd), original_(original) {}
  int fd_;
  termios original_;
  bool raw_ = false;
};

}  // namespace vornellumbrik::platform
