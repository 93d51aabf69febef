// The POSIX platform wired together: which device is the screen, the keyboard
// and signals around it, the streams, the sound device and the printer.
#include "platform/posix/posix_machine.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/pc/assembled_machine.h"
#include "platform/pc/cell_screen.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/tone_warm_up.h"
#include "platform/posix/alsa_tone.h"
#include "platform/posix/crash_hand_back.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/posix_services.h"
#include "platform/posix/terminal_give_back.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_screen.h"
#include "platform/posix/terminal_traits.h"

namespace vornellumbrik::platform {
namespace {

// The terminal to draw on and read keys from, opened for both: standard
// output's when it is a terminal, else the controlling terminal when standard
// input is one; nothing when the run has no terminal (both streams
// redirected).
FileDescriptor openTerminal() {
  const char* name = nullptr;
  if (::isatty(1) == 1) {
    name = ::ttyname(1);
  } else if (::isatty(0) == 1) {
    name = "/dev/tty";
  } else {
    return {};
  }
  FileDescriptor tty(name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1);
  if (!tty && ::isatty(0) == 1) tty.reset(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty) tty.reset(::fcntl(::isatty(1) == 1 ? 1 : 0, F_DUPFD_CLOEXEC, 3));
  return tty;
}

// The terminal's rows and columns; 24 by 80 for one that does not say.
std::pair<int, int> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return {24, 80};
  }
  return {size.ws_row, size.ws_col};
}

// The terminal of a run that has one: its descriptor, its keyboard (raw mode
// on, the reader started), what the environment says of it, and what the run
// changes on it beyond the cells, to be given back at the end, for a stop,
// and by the crash handlers.
struct Terminal {
  FileDescriptor tty;
  std::unique_ptr<TerminalInput> input;
  TerminalTraits traits;
  std::unique_ptr<CrashHandlers> crashHandlers{};
  std::unique_ptr<TerminalGiveBack> giveBack{};
};

class WiredMachine final : public AssembledMachine<PosixMachine, PosixServices> {
 public:
  // On `terminal`, or, when it has no descriptor, a detached screen.
  WiredMachine(std::unique_ptr<PosixServices> posix, Terminal terminal)
      : AssembledMachine(std::move(posix)),
        tty_(std::move(terminal.tty)),
        crashHandlers_(std::move(terminal.crashHandlers)),
        giveBack_(std::move(terminal.giveBack)),
        input_(std::move(terminal.input)) {
    PosixDoorbell& doorbell = services().doorbell();
    if (input_) {
      const auto [rows, columns] = terminalSize(tty_.get());
      // Where the cursor stands is not asked: the answer would hold the
      // first screen for a round trip to the terminal, or for a timeout on
      // one that answers nothing. It counts as on the last row, so that the
      // console's first use scrolls rather than overwrites (the calculator's
      // first use is a clear, which makes the two the same).
      terminalScreen_ = std::make_unique<TerminalScreen>(tty_.get(), terminal.traits, rows, columns,
                                                         rows, 1, giveBack_.get());
      terminalScreen_->onWriteFailed(services().requests().outputClosedPath());
      screen_ = terminalScreen_.get();
      doorbell.addCompanion(*terminalScreen_);
      doorbell.addCompanion(toneWarmUp_);
      services().watchSignals({
          .onInterrupt = [this] { input_->deliverBreak(); },
          .onSuspend = [this] { suspend(); },
          .onContinue = [this] { resume(); },
          .onResize = [this] { resized(); },
      });
    } else {
      detachedScreen_ = std::make_unique<CellScreen>();
      screen_ = detachedScreen_.get();
      keyBuffer_ = std::make_unique<KeyBuffer>(doorbell);
      // With no terminal to give back or repaint, the signals only break or
      // end the run, and wait for the dialogue's next wait (a read of the
      // input, a tone): no thread. A stop from the keyboard simply stops the
      // process.
      services().watchSignals({.onInterrupt = [this] { keyBuffer_->deliverBreak(); }});
    }
  }

  ~WiredMachine() override { close(); }

  Platform platform() override {
    Keyboard& keys = input_ ? input_->keyboard() : *keyBuffer_;
    return {*screen_, keys,   services().streams(),  services().printer(),
            *tone_,   *tone_, services().doorbell(), services().process()};
  }

 private:
  void handBack() override {
    // The screen first, while the keyboard side still holds the modes, then
    // the modes and the keyboard protocol; the sound device after them, since
    // one that hangs is waited for (no longer than its patience).
    services().handBack([this] {
      if (terminalScreen_) terminalScreen_->close();
      if (input_) input_->close();
      tone_->close();
    });
  }

  // SIGTSTP, on the signal thread: the screen handed back, then the modes.
  void suspend() {
    terminalScreen_->suspend();
    input_->suspend();
  }

  // SIGCONT: the modes taken again, then a repaint on the dialogue thread.
  void resume() {
    input_->resume();
    terminalScreen_->resume();
    services().doorbell().ring();
  }

  // SIGWINCH: the new size, and a repaint within it on the dialogue thread.
  void resized() {
    const auto [rows, columns] = terminalSize(tty_.get());
    terminalScreen_->requestResize(rows, columns);
    services().doorbell().ring();
  }

  const FileDescriptor tty_;  // the terminal, or none
  // With a terminal: the crash handlers, and what they give back.
  const std::unique_ptr<CrashHandlers> crashHandlers_;
  const std::unique_ptr<TerminalGiveBack> giveBack_;
  std::unique_ptr<ToneDevice> tone_ = openAlsaTone();
  ToneWarmUp toneWarmUp_{*tone_};
  const std::unique_ptr<TerminalInput> input_;
  std::unique_ptr<KeyBuffer> keyBuffer_;
  std::unique_ptr<TerminalScreen> terminalScreen_;
  // The screen of a run with no console: cells shown nowhere.
  std::unique_ptr<CellScreen> detachedScreen_;
  TextScreen* screen_ = nullptr;
};

}  // namespace

OpenResult<PosixMachine> PosixMachine::open(OutputCharset outputCharset) {
  PosixServices::openMissingStandardDescriptors();
  Terminal terminal{openTerminal(), nullptr, TerminalTraits::fromEnvironment()};
  if (terminal.tty) {
    const auto [rows, columns] = terminalSize(terminal.tty.get());
    if (!consoleSizeFor(rows, columns)) {
      return OpenResult<PosixMachine>::refused("the terminal has " + std::to_string(columns) +
                                               " columns and " + std::to_string(rows) +
                                               " rows; at least 40 columns and 10 rows are needed");
    }
  }
  // The watched signals stay blocked while the machine is built, so every
  // thread it starts keeps them blocked for good, and they are delivered to
  // this thread, to the handlers, once it unblocks them.
  const WatchedSignalsBlocked blocked;
  OpenResult<PosixServices> services = PosixServices::open({
      .outputCharset = outputCharset,
      .inputIsConsole = ::isatty(0) == 1,
      .outputIsConsole = ::isatty(1) == 1,
      .signalThread = static_cast<bool>(terminal.tty),
      .stops = static_cast<bool>(terminal.tty),
  });
  if (!services) return OpenResult<PosixMachine>::refused(services.refusal());
  // The terminal is taken (raw mode) before the signal handlers are in place:
  // a signal in between must not meet the default action, which would leave
  // the terminal raw. It is opened last, so that a part that cannot be had
  // leaves the terminal as it was. A crash gives it back from the moment it
  // is raw.
  if (terminal.tty) {
    terminal.crashHandlers = std::make_unique<CrashHandlers>();
    terminal.giveBack = std::make_unique<TerminalGiveBack>(terminal.traits.linuxConsole);
    terminal.giveBack->armForCrashes();
    OpenResult<TerminalInput> input = TerminalInput::open(terminal.tty.get(), services->doorbell(),
                                                          terminal.traits, terminal.giveBack.get());
    if (!input) return OpenResult<PosixMachine>::refused(input.refusal());
    terminal.input = std::move(input).take();
  }
  return assemble<PosixMachine>([&] {
    return std::make_unique<WiredMachine>(std::move(services).take(), std::move(terminal));
  });
}

int PosixMachine::terminationStatus(Termination termination) const {
  return PosixServices::terminationStatus(termination);
}

}  // namespace vornellumbrik::platform
