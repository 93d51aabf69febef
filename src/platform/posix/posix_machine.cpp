// The POSIX platform wired together: which device is the screen, the keyboard
// and signals around it, the streams, the sound device and the printer.
#include "platform/posix/posix_machine.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/pc/detached_screen.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/tone_warm_up.h"
#include "platform/posix/alsa_tone.h"
#include "platform/posix/posix_services.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_screen.h"
#include "platform/posix/terminal_traits.h"

namespace vornellumbrik::platform {
namespace {

// The terminal to draw on and read keys from, opened for both: standard
// output's when it is a terminal, else the controlling terminal when standard
// input is one; -1 when the run has no terminal (both streams redirected).
int openTerminal() {
  const char* name = nullptr;
  if (::isatty(1) == 1) {
    name = ::ttyname(1);
  } else if (::isatty(0) == 1) {
    name = "/dev/tty";
  } else {
    return -1;
  }
  int fd = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (fd < 0 && ::isatty(0) == 1) fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = ::fcntl(::isatty(1) == 1 ? 1 : 0, F_DUPFD_CLOEXEC, 3);
  return fd;
}

// The terminal's rows and columns; 24 by 80 for one that does not say.
std::pair<int, int> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return {24, 80};
  }
  return {size.ws_row, size.ws_col};
}

class WiredMachine final : public PosixMachine {
 public:
  // `tty` (owned from here on) is the terminal, or -1.
  WiredMachine(int tty, OutputCharset outputCharset)
      : tty_(tty),
        services_({.outputCharset = outputCharset,
                   .inputIsConsole = ::isatty(0) == 1,
                   .outputIsConsole = ::isatty(1) == 1}) {
    PosixDoorbell& doorbell = services_.doorbell();
    const TerminalTraits traits = TerminalTraits::fromEnvironment();
    if (tty_ >= 0) input_ = TerminalInput::open(tty_, doorbell, traits.charset);
    if (input_) {
      const auto [rows, columns] = terminalSize(tty_);
      // Where the cursor stands is not asked: the answer would hold the
      // first screen for a round trip to the terminal, or for a timeout on
      // one that answers nothing. It counts as on the last row, so that the
      // console's first use scrolls rather than overwrites (the calculator's
      // first use is a clear, which makes the two the same).
      terminalScreen_ = std::make_unique<TerminalScreen>(tty_, traits, rows, columns, rows, 1);
      terminalScreen_->onWriteFailed([this] { services_.outputClosed(); });
      screen_ = terminalScreen_.get();
      doorbell.addCompanion(*terminalScreen_);
      doorbell.addCompanion(toneWarmUp_);
      services_.watchSignals({
                                 .onInterrupt = [this] { input_->deliverBreak(); },
                                 .onSuspend = [this] { suspend(); },
                                 .onContinue = [this] { resume(); },
                                 .onResize = [this] { resized(); },
                             },
                             true);
    } else {
      detachedScreen_ = std::make_unique<DetachedScreen>();
      screen_ = detachedScreen_.get();
      keyBuffer_ = std::make_unique<KeyBuffer>(doorbell);
      // With no terminal to give back or repaint, the signals only break or
      // end the run, and wait for the dialogue's next wait (a read of the
      // input, a tone): no thread and no pipe. A stop from the keyboard
      // simply stops the process.
      services_.watchSignals({.onInterrupt = [this] { keyBuffer_->deliverBreak(); }}, false);
    }
  }

  ~WiredMachine() override {
    close();
    if (tty_ >= 0) ::close(tty_);
  }

  Platform platform() override {
    Keyboard& keys = input_ ? input_->keyboard() : *keyBuffer_;
    return {*screen_, keys,   services_.streams(),  services_.printer(),
            *tone_,   *tone_, services_.doorbell(), services_.process()};
  }

  void onTermination(std::function<void(Termination)> handler) override {
    services_.onTermination(std::move(handler));
  }
  void onOutputClosed(std::function<void()> handler) override {
    services_.onOutputClosed(std::move(handler));
  }
  int outputClosedStatus() const override { return services_.outputClosedStatus(); }
  bool outputLost() const override { return services_.outputLost(); }

  void close() override {
    if (closed_) return;
    closed_ = true;
    // The screen first, while the keyboard side still holds the modes, then
    // the modes and the keyboard protocol; the sound device after them, since
    // one that hangs is waited for (no longer than its patience).
    services_.handBack([this] {
      if (terminalScreen_) terminalScreen_->close();
      if (input_) input_->close();
      tone_->close();
    });
  }

 private:
  // SIGTSTP, on the signal thread: the screen handed back, then the modes.
  void suspend() {
    terminalScreen_->suspend();
    input_->suspend();
  }

  // SIGCONT: the modes taken again, then a repaint on the dialogue thread.
  void resume() {
    input_->resume();
    terminalScreen_->resume();
    services_.doorbell().ring();
  }

  // SIGWINCH: the new size, and a repaint within it on the dialogue thread.
  void resized() {
    const auto [rows, columns] = terminalSize(tty_);
    terminalScreen_->requestResize(rows, columns);
    services_.doorbell().ring();
  }

  const int tty_;
  PosixServices services_;
  std::unique_ptr<ToneDevice> tone_ = openAlsaTone();
  ToneWarmUp toneWarmUp_{*tone_};
  std::unique_ptr<TerminalInput> input_;
  std::unique_ptr<KeyBuffer> keyBuffer_;
  std::unique_ptr<TerminalScreen> terminalScreen_;
  std::unique_ptr<DetachedScreen> detachedScreen_;
  TextScreen* screen_ = nullptr;
  bool closed_ = false;
};

}  // namespace

OpenResult<PosixMachine> PosixMachine::open(OutputCharset outputCharset) {
  PosixServices::openMissingStandardDescriptors();
  const int tty = openTerminal();
  if (tty >= 0) {
    const auto [rows, columns] = terminalSize(tty);
    if (!consoleSizeFor(rows, columns)) {
      ::close(tty);
      return OpenResult<PosixMachine>::refused("the terminal has " + std::to_string(columns) +
                                               " columns and " + std::to_string(rows) +
                                               " rows; at least 40 columns and 10 rows are needed");
    }
  }
  // The terminal is taken (raw mode) before the signal handlers are in place:
  // a signal in between must not meet the default action, which would leave
  // the terminal raw. The watched signals stay blocked while the machine is
  // built, so every thread it starts keeps them blocked for good, and they are
  // delivered to this thread, to the handlers, once it unblocks them.
  std::unique_ptr<WiredMachine> machine;
  {
    const WatchedSignalsBlocked blocked;
    machine = std::make_unique<WiredMachine>(tty, outputCharset);
  }
  return OpenResult<PosixMachine>(std::move(machine));
}

int PosixMachine::terminationStatus(Termination termination) const {
  return PosixServices::terminationStatus(termination);
}

}  // namespace vornellumbrik::platform
