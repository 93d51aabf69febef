// The POSIX platform. (Placeholder: a detached screen, the real standard
// streams, no keyboard and no sound yet.)
#include "platform/posix/posix_machine.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/memory/memory_screen.h"
#include "platform/posix/alsa_tone.h"
#include "platform/posix/lp_printer.h"

namespace vornellumbrik::platform {
namespace {

class Streams final : public StandardStreams {
 public:
  bool inputIsConsole() override { return isatty(0) == 1; }
  bool outputIsConsole() override { return isatty(1) == 1; }
  InputByte readInputByte() override {
    std::uint8_t b = 0;
    for (;;) {
      const ssize_t n = ::read(0, &b, 1);
      if (n == 1) return {InputStatus::byte, b};
      if (n == 0) return {InputStatus::endOfInput, 0};
      if (errno != EINTR) return {InputStatus::endOfInput, 0};
    }
  }
  void writeOutput(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
};

class NoKeyboard final : public Keyboard {
 public:
  bool keyWaiting() override { return false; }
  KeyPress readKey() override { return {}; }
  void discardTypeAhead() override {}
  void installWatcher(KeyWatcherHook*) override {}
};

class SleepDoorbell final : public Doorbell {
 public:
  void ring() override {}
  void wait() override { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }
};

class Process final : public ProcessServices {
 public:
  void disableBreakChecking() override {}
  void restoreBreakChecking() override {}
  void pause(std::chrono::milliseconds length) override { std::this_thread::sleep_for(length); }
};

class StubMachine final : public PosixMachine {
 public:
  vornellumbrik::Platform platform() override {
    return {screen_, keyboard_, streams_, printer_, *tone_, *tone_, doorbell_, process_};
  }
  void onTerminationSignal(std::function<void(int)>) override {}
  void onOutputClosed(std::function<void()>) override {}
  void close() override { tone_->close(); }

 private:
  MemoryScreen screen_;
  NoKeyboard keyboard_;
  Streams streams_;
  LpPrinter printer_;
  std::unique_ptr<ToneDevice> tone_ = openToneDevice();
  SleepDoorbell doorbell_;
  Process process_;
};

}  // namespace

std::unique_ptr<PosixMachine> PosixMachine::open(std::string&) {
  return std::make_unique<StubMachine>();
}

}  // namespace vornellumbrik::platform
