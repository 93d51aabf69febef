// The Windows platform wired together: whether there is a console, the
// keyboard and control events around it, the streams, the sound device and
// the printer.
#include "platform/win32/win32_machine.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "platform/pc/assembled_machine.h"
#include "platform/pc/cell_screen.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/tone_warm_up.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wave_out_tone.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_streams.h"

namespace vornellumbrik::platform {
namespace {

// The process's console, opened for reading and writing whatever the
// standard handles are: "CONIN$" its input, "CONOUT$" its active screen
// buffer. Nothing when there is none.
OwnedHandle openConsole(const wchar_t* name) {
  return OwnedHandle(::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
}

// The console of a run that has one: its handles, its screen (the program's
// own buffer, shown once the machine is whole) and its keyboard (the input
// mode set, the reader started).
struct Console {
  OwnedHandle output;
  OwnedHandle input;
  std::unique_ptr<Win32Screen> screen;
  std::unique_ptr<Win32Keyboard> keyboard;
};

class WiredMachine final : public AssembledMachine<Win32Machine, Win32Services> {
 public:
  // On `console`, or, when it has no screen, a detached screen.
  WiredMachine(std::unique_ptr<Win32Services> win32, Console console)
      : AssembledMachine(std::move(win32)),
        consoleOutput_(std::move(console.output)),
        consoleInput_(std::move(console.input)),
        consoleScreen_(std::move(console.screen)),
        keyboard_(std::move(console.keyboard)) {
    if (consoleScreen_) {
      consoleScreen_->onWriteFailed(services().requests().outputClosedPath());
      screen_ = consoleScreen_.get();
      services().doorbell().addCompanion(*consoleScreen_);
      services().doorbell().addCompanion(toneWarmUp_);
    } else {
      detachedScreen_ = std::make_unique<CellScreen>();
      screen_ = detachedScreen_.get();
      keyBuffer_ = std::make_unique<KeyBuffer>(services().doorbell());
    }
    services().watchControlEvents([this] { deliverBreak(); });
  }

  ~WiredMachine() override { close(); }

  Platform platform() override {
    Keyboard& keys = keyboard_ ? keyboard_->keyboard() : *keyBuffer_;
    return {*screen_, keys,   services().streams(),  services().printer(),
            *tone_,   *tone_, services().doorbell(), services().process()};
  }

 private:
  void handBack() override {
    // The screen first, while the keyboard still holds the input mode, then
    // the input mode; the control events after both, so that an event that
    // comes during the hand-back still finds its handler. The sound device
    // after the console, since one that hangs is waited for (no longer than
    // its patience).
    services().handBack([this] {
      if (consoleScreen_) consoleScreen_->close();
      if (keyboard_) keyboard_->close();
      tone_->close();
    });
  }

  void deliverBreak() {
    if (keyboard_) {
      keyboard_->deliverBreakEvent();
    } else {
      keyBuffer_->deliverBreak();
    }
  }

  std::unique_ptr<ToneDevice> tone_ = openWaveOutTone();
  ToneWarmUp toneWarmUp_{*tone_};
  const OwnedHandle consoleOutput_;
  const OwnedHandle consoleInput_;
  const std::unique_ptr<Win32Screen> consoleScreen_;
  const std::unique_ptr<Win32Keyboard> keyboard_;
  std::unique_ptr<KeyBuffer> keyBuffer_;
  // The screen of a run with no console: cells shown nowhere.
  std::unique_ptr<CellScreen> detachedScreen_;
  TextScreen* screen_ = nullptr;
};

}  // namespace

OpenResult<Win32Machine> Win32Machine::open(OutputCharset outputCharset) {
  OpenResult<Win32Services> services = Win32Services::open(outputCharset);
  if (!services) return OpenResult<Win32Machine>::refused(services.refusal());
  // The console is the screen when either standard stream is it; a run with
  // both redirected never touches the console it may have.
  Console console;
  if (isConsoleHandle(::GetStdHandle(STD_OUTPUT_HANDLE)) ||
      isConsoleHandle(::GetStdHandle(STD_INPUT_HANDLE))) {
    console.output = openConsole(L"CONOUT$");
    console.input = openConsole(L"CONIN$");
    if (!console.output || !console.input) {
      return OpenResult<Win32Machine>::refused(Win32Screen::kNoBufferOfItsOwn);
    }
    OpenResult<Win32Screen> screen = Win32Screen::open(console.output.get());
    if (!screen) return OpenResult<Win32Machine>::refused(screen.refusal());
    // The screen buffer's size changed: a repaint on the dialogue thread. A
    // console whose input can no longer be read is as good as closed: the
    // run ends as it does when the console closes, rather than wait for a
    // key that cannot come.
    Win32Screen& shown = *screen;
    Win32Doorbell& doorbell = services->doorbell();
    RunRequests& requests = services->requests();
    OpenResult<Win32Keyboard> keyboard = Win32Keyboard::open(
        console.input.get(), doorbell,
        [&shown, &doorbell] {
          shown.requestRepaint();
          doorbell.ring();
        },
        [&requests] { requests.terminate(Termination{CTRL_CLOSE_EVENT}); });
    if (!keyboard) return OpenResult<Win32Machine>::refused(keyboard.refusal());
    console.screen = std::move(screen).take();
    console.keyboard = std::move(keyboard).take();
  }
  Win32Screen* const screen = console.screen.get();
  OpenResult<Win32Machine> machine = assemble<Win32Machine>([&] {
    return std::make_unique<WiredMachine>(std::move(services).take(), std::move(console));
  });
  // The program's buffer is shown last, once Ctrl+C is a key (the keyboard's
  // input mode) and Ctrl+Break the program's (the control events): until
  // then the console would end the process with the user's screen hidden.
  // A refusal hands the rest back, the screen with nothing to give back.
  if (machine && screen != nullptr && !screen->show()) {
    return OpenResult<Win32Machine>::refused(Win32Screen::kNoBufferOfItsOwn);
  }
  return machine;
}

int Win32Machine::terminationStatus(Termination termination) const {
  return Win32Services::terminationStatus(termination);
}

}  // namespace vornellumbrik::platform
