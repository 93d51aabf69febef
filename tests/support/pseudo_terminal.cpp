// posix_openpt, its size set before anyone opens the slave, a master that
// never blocks the test.
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vornellumbrik::test {
namespace {

// Reads errno when called, so nothing that may change it can run between the failing call and this
// one.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void setSize(int fd, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(fd, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

}  // namespace

PseudoTerminal::PseudoTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
  // O_CLOEXEC keeps the master out of the programs a test starts: one holding a copy would keep
  // the terminal from hanging up when the test closes its own.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    // close may overwrite errno, which fail still has to report.
    const int error = errno;
    close(master_);
    errno = error;
    fail("unlockpt");
  }
  char name[64];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    close(master_);
    fail("ptsname");
  }
  slavePath_ = name;
  setSize(master_, rows, columns);
  // Adds to the flags already set; write and read both count on EAGAIN from here on.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) close(slave_);
  close(master_);
}

int PseudoTerminal::slave() {
  // Later calls return the same descriptor, which the destructor closes, so callers must not.
  if (slave_ < 0) {
    slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) fail("open " + slavePath_);
  }
  return slave_;
}

void PseudoTerminal::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  setSize(master_, rows, columns);
}

termios PseudoTerminal::modes() const {
  termios t{};
  if (tcgetattr(master_, &t) != 0) fail("tcgetattr");
  return t;
}

std::string PseudoTerminal::modesText(const termios& t) {
  char buffer[64];
  // Four 32-bit words take at most 4 * 8 digits, 3 colons and the terminator, 36 bytes of the 64.
  std::snprintf(buffer, sizeof buffer, "%x:%x:%x:%x", t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag);
  std::string text = buffer;
  for (const cc_t c : t.c_cc) {
    std::snprintf(buffer, sizeof buffer, ":%x", c);
    text += buffer;
  }
  return text;
}

bool PseudoTerminal::write(std::string_view bytes, const std::function<void()>& meanwhile) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      // The terminal may take only part: if 3 bytes of "220\r" went, the next turn sends the "\r"
      // alone.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The program is not reading yet.
      if (meanwhile) {
        meanwhile();
      } else {
        pollfd p{master_, POLLOUT, 0};
        poll(&p, 1, 10);
      }
    } else {
      return false;
    }
  }
  return true;
}

std::string PseudoTerminal::read(std::chrono::milliseconds timeout) {
  pollfd p{master_, POLLIN, 0};
  // A timeout and a failed or interrupted poll both come back as empty.
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return {};
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  // EIO: every holder of the slave side has closed it, and poll says so at
  // once ever after: wait a little instead of spinning.
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    // A timeout of 100 ms sleeps 20 ms, one of 0 not at all, so draining with pump(0ms) ends at
    // once.
    usleep(static_cast<useconds_t>(std::min<long>(timeout.count(), 20) * 1000));
  }
  return {};
}

}  // namespace vornellumbrik::test
