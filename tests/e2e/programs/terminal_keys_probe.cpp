// A small program on the real terminal keyboard and signals, for the
// end-to-end tests: it says which keys it reads (the BIOS code, scan code and
// character in hexadecimal), notes the Ctrl+Break strokes its key watcher
// takes, and leaves on "q" or on a termination signal (status 128 + signal).
// SIGTSTP gives the terminal back and stops; SIGCONT takes it again.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/posix/posix_doorbell.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/signal_watcher.h"
#include "platform/posix/terminal_input.h"

namespace {

using namespace vornellumbrik::platform;

// Takes Ctrl+Break, as the program's own key watcher does.
class BreakWatcher final : public KeyWatcherHook {
 public:
  explicit BreakWatcher(Doorbell& doorbell) : doorbell_(doorbell) {}
  bool watchKey(const KeyStroke& stroke) override {
    if (stroke.scanCode != 0x46 || !stroke.ctrl) return false;
    if (!stroke.released) {
      breaks_.fetch_add(1);
      doorbell_.ring();
    }
    return true;
  }
  int takeBreaks() { return breaks_.exchange(0); }

 private:
  Doorbell& doorbell_;
  std::atomic<int> breaks_{0};
};

void say(const char* text) {
  const std::size_t length = std::strlen(text);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(1, text + done, length - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main() {
  const OpenResult<PosixDoorbell> bell = PosixDoorbell::open();
  if (!bell) {
    std::fprintf(stderr, "terminal_keys_probe: %s\n", bell.refusal().c_str());
    return 2;
  }
  PosixDoorbell& doorbell = *bell;
  // Built as a machine is: with the watched signals blocked, so that the
  // reader's thread keeps them blocked, SIGTSTP and SIGCONT among them.
  auto blocked = std::make_unique<WatchedSignalsBlocked>();
  const OpenResult<TerminalInput> input = TerminalInput::open(0, doorbell);
  if (!input) {
    std::fprintf(stderr, "terminal_keys_probe: %s\n", input.refusal().c_str());
    return 2;
  }
  std::atomic<int> terminatedBy{0};
  std::atomic<bool> continued{false};
  const OpenResult<SignalWatcher> signals = SignalWatcher::open({
      .onInterrupt = [&] { input->deliverBreak(); },
      .onTerminate =
          [&](int signal) {
            terminatedBy = signal;
            doorbell.ring();
          },
      .onSuspend = [&] { input->suspend(); },
      .onContinue =
          [&] {
            input->resume();
            continued = true;
            doorbell.ring();
          },
      .onResize = {},
  });
  if (!signals) {
    std::fprintf(stderr, "terminal_keys_probe: %s\n", signals.refusal().c_str());
    return 2;
  }
  blocked.reset();
  PosixProcess process(*signals);
  process.disableBreakChecking();
  BreakWatcher watcher(doorbell);
  input->keyboard().installWatcher(&watcher);

  // The tests say which keys they type once the protocol is known.
  input->waitForAnswers(std::chrono::seconds(2));
  char line[64];
  std::snprintf(line, sizeof line, "ready protocol=%d\r\n",
                input->keyboardProtocolActive() ? 1 : 0);
  say(line);
  bool quit = false;
  while (!quit && terminatedBy == 0) {
    doorbell.wait();
    for (int n = watcher.takeBreaks(); n > 0; --n) say("break\r\n");
    if (continued.exchange(false)) say("continued\r\n");
    while (input->keyboard().keyWaiting()) {
      const KeyPress key = input->keyboard().readKey();
      std::snprintf(line, sizeof line, "key %02X%02X\r\n", key.scanCode, key.character);
      say(line);
      if (key.character == 'q') quit = true;
    }
  }
  input->keyboard().installWatcher(nullptr);
  process.restoreBreakChecking();
  input->close();
  signals->close();
  if (terminatedBy != 0) return 128 + terminatedBy;
  say("bye\n");  // the modes found are back: the terminal adds the CR
  return 0;
}
