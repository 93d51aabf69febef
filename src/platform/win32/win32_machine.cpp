// The Windows platform wired together: whether there is a console, the
// keyboard and control events around it, the streams, the sound device and
// the printer.
#include "platform/win32/win32_machine.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "platform/pc/detached_screen.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/termination_relay.h"
#include "platform/pc/tone_warm_up.h"
#include "platform/win32/control_events.h"
#include "platform/win32/spooler_printer.h"
#include "platform/win32/wave_out_tone.h"
#include "platform/win32/win32_doorbell.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_streams.h"

namespace vornellumbrik::platform {
namespace {

// The process's console, opened for reading and writing whatever the
// standard handles are: "CONIN$" its input, "CONOUT$" its active screen
// buffer. Null when there is none.
HANDLE openConsole(const wchar_t* name) {
  const HANDLE h =
      ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// An owned handle, closed at the end.
struct OwnedHandle {
  explicit OwnedHandle(HANDLE h) : handle(h) {}
  ~OwnedHandle() {
    if (handle != nullptr) ::CloseHandle(handle);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE handle;
};

class WiredMachine final : public Win32Machine {
 public:
  WiredMachine(OutputCharset outputCharset, bool useConsole)
      : streams_(doorbell_, ::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE),
                 outputCharset),
        consoleOutput_(useConsole ? openConsole(L"CONOUT$") : nullptr),
        consoleInput_(useConsole ? openConsole(L"CONIN$") : nullptr) {
    if (consoleOutput_.handle != nullptr && consoleInput_.handle != nullptr) {
      consoleScreen_ = Win32Screen::open(consoleOutput_.handle);
    }
    if (consoleScreen_) {
      keyboard_ = Win32Keyboard::open(consoleInput_.handle, doorbell_, [this] { resized(); });
      consoleScreen_->onWriteFailed([this] { outputClosed(); });
      screen_ = consoleScreen_.get();
    } else {
      detachedScreen_ = std::make_unique<DetachedScreen>();
      screen_ = detachedScreen_.get();
    }
    if (!keyboard_) keyBuffer_ = std::make_unique<KeyBuffer>(doorbell_);
    streams_.onWriteFailed([this] { outputClosed(); });
    doorbell_.addCompanion(streams_);
    if (consoleScreen_) {
      doorbell_.addCompanion(*consoleScreen_);
      doorbell_.addCompanion(toneWarmUp_);
    }

    events_ = std::make_unique<ControlEvents>(ControlEvents::Callbacks{
        [this] { deliverBreak(); },
        [this](DWORD event) { terminations_.request(Termination{static_cast<int>(event)}); },
    });
    process_ = std::make_unique<Win32Process>(*events_);
  }

  ~WiredMachine() override { close(); }

  bool hasConsoleScreen() const { return consoleScreen_ != nullptr; }

  Platform platform() override {
    Keyboard& keys = keyboard_ ? keyboard_->keyboard() : *keyBuffer_;
    return {*screen_, keys, streams_, printer_, *tone_, *tone_, doorbell_, *process_};
  }

  void onTermination(std::function<void(Termination)> handler) override {
    terminations_.setHandler(std::move(handler));
  }

  void onOutputClosed(std::function<void()> handler) override {
    outputClosed_ = std::move(handler);
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    streams_.close();
    // The screen first, while the keyboard still holds the input mode, then
    // the input mode, then the control events: an event that comes during
    // the hand-back still finds its handler. The sound device after the
    // console, since one that hangs is waited for (no longer than its
    // patience).
    if (consoleScreen_) consoleScreen_->close();
    if (keyboard_) keyboard_->close();
    tone_->close();
    events_->close();
    printer_.finishJob();
  }

 private:
  void deliverBreak() {
    if (keyboard_) {
      keyboard_->deliverBreakEvent();
    } else {
      keyBuffer_->deliverBreak();
    }
  }

  // Called on the thread that wrote; the handler throws.
  void outputClosed() {
    if (outputClosed_) outputClosed_();
  }

  // The screen buffer's size changed: a repaint on the dialogue thread.
  void resized() {
    consoleScreen_->requestRepaint();
    doorbell_.ring();
  }

  Win32Doorbell doorbell_;
  Win32Streams streams_;
  SpoolerPrinter printer_;
  std::unique_ptr<ToneDevice> tone_ = openWaveOutTone();
  ToneWarmUp toneWarmUp_{*tone_};
  OwnedHandle consoleOutput_;
  OwnedHandle consoleInput_;
  std::unique_ptr<Win32Screen> consoleScreen_;
  std::unique_ptr<Win32Keyboard> keyboard_;
  std::unique_ptr<KeyBuffer> keyBuffer_;
  std::unique_ptr<DetachedScreen> detachedScreen_;
  TextScreen* screen_ = nullptr;
  std::unique_ptr<ControlEvents> events_;
  std::unique_ptr<Win32Process> process_;

  TerminationRelay terminations_{doorbell_};
  std::function<void()> outputClosed_;
  bool closed_ = false;
};

}  // namespace

OpenResult<Win32Machine> Win32Machine::open(OutputCharset outputCharset) {
  // The console is the screen when either standard stream is it; a run with
  // both redirected never touches the console it may have.
  const bool useConsole = isConsoleHandle(::GetStdHandle(STD_OUTPUT_HANDLE)) ||
                          isConsoleHandle(::GetStdHandle(STD_INPUT_HANDLE));
  auto machine = std::make_unique<WiredMachine>(outputCharset, useConsole);
  if (useConsole && !machine->hasConsoleScreen()) {
    return OpenResult<Win32Machine>::refused(
        "the console gives the program no screen buffer of its own");
  }
  return OpenResult<Win32Machine>(std::move(machine));
}

int Win32Machine::terminationStatus(Termination) const {
  return static_cast<int>(kControlExitStatus);
}

int Win32Machine::outputClosedStatus() const {
  return static_cast<int>(kPipeBrokenStatus);
}

}  // namespace vornellumbrik::platform
