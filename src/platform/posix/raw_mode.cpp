// Raw mode taken on a terminal and the modes found put back, flag by flag.
#include "platform/posix/raw_mode.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace vornellumbrik::platform {
namespace {

// tcsetattr, retried when a signal interrupts it. TCSADRAIN: what the program
// wrote is shown in the old modes, and keys typed ahead are kept.
bool setModes(int fd, const termios& modes) {
  for (;;) {
    if (tcsetattr(fd, TCSADRAIN, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

termios RawMode::rawFrom(const termios& from) {
  termios raw = from;
  // Input: Enter arrives as CR and Ctrl+J as LF (no ICRNL/INLCR/IGNCR);
  // Ctrl+S and Ctrl+Q are keys, not flow control (no IXON/IXOFF); all 8 bits
  // (no ISTRIP), no parity marks. A break condition on the line still sends
  // SIGINT (BRKINT), which the program takes as Ctrl+Break.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK |
                                        PARMRK | IGNBRK);
  raw.c_iflag |= BRKINT;
  // Output: bytes go out unchanged; the screen writes its own CR LF.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Eight data bits, no parity.
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // No echo, no line editing (no ICANON), no signals from Ctrl+C, Ctrl+Z or
  // Ctrl+\ (no ISIG: they are keys of the entry line), no Ctrl+V or Ctrl+O
  // handling (no IEXTEN).
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  // A read returns as soon as one byte is there; the reader polls first.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

OpenResult<RawMode> RawMode::enter(int fd) {
  termios original{};
  if (tcgetattr(fd, &original) != 0) {
    return OpenResult<RawMode>::refused(std::string("cannot read the terminal's modes: ") +
                                        std::strerror(errno));
  }
  std::unique_ptr<RawMode> mode(new RawMode(fd, original));
  mode->reapply();
  return OpenResult<RawMode>(std::move(mode));
}

RawMode::~RawMode() {
  restore();
}

void RawMode::restore() {
  if (!raw_) return;
  setModes(fd_, original_);
  raw_ = false;
}

void RawMode::reapply() {
  raw_ = setModes(fd_, rawFrom(original_)) || raw_;
}

}  // namespace vornellumbrik::platform
