// The POSIX platform wired together: which device is the screen, the keyboard
// and signals around it, the streams, the sound device and the printer.
#include "platform/posix/posix_machine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/pc/detached_screen.h"
#include "platform/pc/termination_relay.h"
#include "platform/pc/wait_companion.h"
#include "platform/posix/alsa_tone.h"
#include "platform/posix/lp_printer.h"
#include "platform/posix/posix_doorbell.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_streams.h"
#include "platform/posix/signal_watcher.h"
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

// A standard descriptor the program was started without is opened on
// /dev/null, before anything else takes its number: otherwise the next
// descriptor opened (the terminal, the doorbell's eventfd) would be taken for
// standard input or output. Closed standard input then reads as an empty
// one, closed output as one that takes everything.
void openMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

// The terminal's rows and columns; 24 by 80 for one that does not say.
std::pair<int, int> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return {24, 80};
  }
  return {size.ws_row, size.ws_col};
}

// On a terminal, where a refused answer sounds the error tone, the sound
// device is opened ahead of the first tone, so that the tone does not wait
// for it: on its own thread, at the first wait, once the first screen is out.
class ToneWarmUp final : public WaitCompanion {
 public:
  explicit ToneWarmUp(ToneDevice& tone) : tone_(tone) {}
  void beforeWait() override {
    if (std::exchange(done_, true)) return;
    tone_.prepare();
  }

 private:
  ToneDevice& tone_;
  bool done_ = false;
};

class WiredMachine final : public PosixMachine {
 public:
  // `tty` (owned from here on) is the terminal, or -1.
  WiredMachine(int tty, OutputCharset outputCharset)
      : tty_(tty), streams_(doorbell_, 0, 1, outputCharset) {
    const TerminalTraits traits = TerminalTraits::fromEnvironment();
    if (tty_ >= 0) input_ = TerminalInput::open(tty_, doorbell_, traits.charset);
    if (input_) {
      const auto [rows, columns] = terminalSize(tty_);
      // Where the cursor stands is not asked: the answer would hold the
      // first screen for a round trip to the terminal, or for a timeout on
      // one that answers nothing. It counts as on the last row, so that the
      // console's first use scrolls rather than overwrites (the calculator's
      // first use is a clear, which makes the two the same).
      terminalScreen_ = std::make_unique<TerminalScreen>(
          tty_, traits, rows, columns, rows, 1);
      terminalScreen_->onWriteFailed([this] { outputClosed(); });
      screen_ = terminalScreen_.get();
    } else {
      detachedScreen_ = std::make_unique<DetachedScreen>();
      screen_ = detachedScreen_.get();
      keyBuffer_ = std::make_unique<KeyBuffer>(doorbell_);
    }
    streams_.onWriteFailed([this] { outputClosed(); });
    doorbell_.addCompanion(streams_);
    if (terminalScreen_) {
      doorbell_.addCompanion(*terminalScreen_);
      doorbell_.addCompanion(toneWarmUp_);
    }

    if (input_) {
      signals_ = std::make_unique<SignalWatcher>(SignalWatcher::Callbacks{
          [this] { keyboard().deliverBreakFromSignal(); },
          [this](int signal) { terminate(signal); },
          [this] { suspend(); },
          [this] { resume(); },
          [this] { resized(); },
      });
    } else {
      // With no terminal to give back or repaint, the signals only break or
      // end the run, and wait for the dialogue's next wait (a read of the
      // input, a tone): no thread and no pipe. A stop from the keyboard
      // simply stops the process.
      signals_ = std::make_unique<SignalWatcher>(
          SignalWatcher::Callbacks{
              .onInterrupt = [this] { keyboard().deliverBreakFromSignal(); },
              .onTerminate = [this](int signal) { terminate(signal); },
          },
          doorbell_);
      doorbell_.addCompanion(*signals_);
    }
    process_ = std::make_unique<PosixProcess>(*signals_);
  }

  ~WiredMachine() override {
    close();
    if (tty_ >= 0) ::close(tty_);
  }

  vornellumbrik::Platform platform() override {
    return {*screen_, keyboard().keys, streams_, printer_, *tone_, *tone_, doorbell_, *process_};
  }

  void onTermination(std::function<void(Termination)> handler) override {
    terminations_.setHandler(std::move(handler));
  }

  void onOutputClosed(std::function<void()> handler) override {
    outputClosed_ = std::move(handler);
  }

  int outputClosedStatus() const override {
    return outputLost() ? kOutputErrorStatus : 128 + SIGPIPE;
  }
  bool outputLost() const override {
    const int error = streams_.writeError();
    return error != 0 && error != EPIPE;
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    tone_->close();
    streams_.close();
    // The screen first, while the keyboard side still holds the modes, then
    // the modes and the keyboard protocol; then the print job, which may take
    // its time with the terminal given back; then the signals: a signal that
    // comes during the hand-back still finds its handler, and a termination
    // ends the wait for the print job at once.
    if (terminalScreen_) terminalScreen_->close();
    if (input_) input_->close();
    printer_.finishJob();
    signals_->close();
    if (!printer_.unfinishedJobs().empty()) {
      std::fputs("vornellumbrik: lp has not finished taking the print job; it goes on by itself\n",
                 stderr);
    }
    if (outputLost()) {
      std::fprintf(stderr,
                   "vornellumbrik: write error on standard output: %s; the output is incomplete\n",
                   std::strerror(streams_.writeError()));
    }
  }

 private:
  // The keyboard and what a SIGINT delivers to: the terminal's, or a bare
  // key buffer where there is no terminal.
  struct KeyboardView {
    Keyboard& keys;
    TerminalInput* input;
    KeyBuffer* buffer;
    void deliverBreakFromSignal() const {
      if (input != nullptr) {
        input->deliverBreak();
      } else {
        buffer->deliverBreak();
      }
    }
  };
  KeyboardView keyboard() {
    if (input_) return {input_->keyboard(), input_.get(), nullptr};
    return {*keyBuffer_, nullptr, keyBuffer_.get()};
  }

  // A signal that ends the process, on the signal thread: any wait for a print
  // job ends at once, and the run is asked to stop.
  void terminate(int signal) {
    printer_.stopWaiting();
    terminations_.request(Termination{signal});
  }

  // Called on the thread that wrote; the handler throws.
  void outputClosed() {
    if (outputClosed_) outputClosed_();
  }

  // SIGTSTP, on the signal thread: the screen handed back, then the modes.
  void suspend() {
    if (terminalScreen_) terminalScreen_->suspend();
    if (input_) input_->suspend();
  }

  // SIGCONT: the modes taken again, then a repaint on the dialogue thread.
  void resume() {
    if (input_) input_->resume();
    if (terminalScreen_) terminalScreen_->resume();
    doorbell_.ring();
  }

  // SIGWINCH: the new size, and a repaint within it on the dialogue thread.
  void resized() {
    if (!terminalScreen_) return;
    const auto [rows, columns] = terminalSize(tty_);
    terminalScreen_->requestResize(rows, columns);
    doorbell_.ring();
  }

  const int tty_;
  PosixDoorbell doorbell_;
  PosixStreams streams_;
  LpPrinter printer_;
  std::unique_ptr<ToneDevice> tone_ = openToneDevice();
  ToneWarmUp toneWarmUp_{*tone_};
  std::unique_ptr<TerminalInput> input_;
  std::unique_ptr<KeyBuffer> keyBuffer_;
  std::unique_ptr<TerminalScreen> terminalScreen_;
  std::unique_ptr<DetachedScreen> detachedScreen_;
  TextScreen* screen_ = nullptr;
  std::unique_ptr<SignalWatcher> signals_;
  std::unique_ptr<PosixProcess> process_;

  TerminationRelay terminations_{doorbell_};
  std::function<void()> outputClosed_;
  bool closed_ = false;
};

}  // namespace

OpenResult<PosixMachine> PosixMachine::open(OutputCharset outputCharset) {
  openMissingStandardDescriptors();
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
  sigset_t watched;
  sigemptyset(&watched);
  for (int signal : SignalWatcher::watchedSignals()) sigaddset(&watched, signal);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &watched, &previous);
  auto machine = std::make_unique<WiredMachine>(tty, outputCharset);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return OpenResult<PosixMachine>(std::move(machine));
}

int PosixMachine::terminationStatus(Termination termination) const {
  return 128 + termination.code;
}


}  // namespace vornellumbrik::platform
