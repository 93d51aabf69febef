// The window machine wired together: SDL started, the window opened, the
// parts composed, the program's thread, and the window's event loop.
#include "platform/sdl/sdl_machine.h"

#include <SDL.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/pc/key_buffer.h"
#include "platform/posix/posix_services.h"
#include "platform/sdl/blink_phase.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_tone.h"
#include "platform/sdl/text_frame.h"
#include "platform/sdl/window_view.h"
#include "platform/sdl/x11_late_wakeups.h"

namespace vornellumbrik::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Whether a standard descriptor is redirected: a regular file or a pipe.
bool redirected(int fd);

class WiredWindow final : public SdlMachine {
 public:
  WiredWindow(const WindowOptions& options, std::unique_ptr<WindowView> view)
      : view_(std::move(view)),
        services_({.outputCharset = options.outputCharset,
                   .inputIsConsole = !redirected(0),
                   .outputIsConsole = !redirected(1)}),
        keys_(services_.doorbell()),
        screen_(
            options.mode, mailbox_, [this] { events_.post(SdlEvent::frame); },
            [this] { tone_.beep(); }),
        keysIn_([this](const pc::KeyDelivery& d) { keys_.deliver(d); },
                [this] { view_->toggleFullScreen(); }) {
    services_.doorbell().addCompanion(screen_);
    services_.watchSignals({.onInterrupt = [this] { keys_.deliverBreak(); }}, true);
  }

  ~WiredWindow() override {
    close();
    view_.reset();
    if (tone_.audioHangs()) {
      quitAllButAudio();
    } else {
      SDL_Quit();
    }
  }

  Platform platform() override {
    return {screen_, keys_, services_.streams(),  services_.printer(),
            tone_,   tone_, services_.doorbell(), services_.process()};
  }

  int run(const std::function<int()>& program) override;
  // Whether SDL took the window's own events, without which it is deaf.
  bool eventsRegistered() const { return events_.registered(); }

  void onTermination(std::function<void(Termination)> handler) override {
    services_.onTermination(std::move(handler));
  }
  void onOutputClosed(std::function<void()> handler) override {
    services_.onOutputClosed(std::move(handler));
  }
  int outputClosedStatus() const override { return services_.outputClosedStatus(); }
  bool outputLost() const override { return services_.outputLost(); }

  // The window itself stays until the program's thread has ended: it has
  // nothing to hand back before.
  void close() override {
    if (closed_.exchange(true)) return;
    tone_.close();
    services_.handBack({});
  }

 private:
  void terminate(Termination termination) { services_.terminate(termination); }
  // Shutting SDL's audio down waits for every device's thread: where one
  // hangs, all else is shut down, and the audio is left to the process's end.
  static void quitAllButAudio() {
    SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~static_cast<Uint32>(SDL_INIT_AUDIO));
  }
  void serve();
  bool dispatch(const SDL_Event& event);
  void windowEvent(const SDL_WindowEvent& event);
  BlinkPhase phaseNow() const { return blinkPhaseAt(Clock::now() - epoch_); }

  const Clock::time_point epoch_ = Clock::now();  // the blink counters' start
  SdlEvents events_;
  std::unique_ptr<WindowView> view_;  // the window's thread's
  FrameMailbox mailbox_;
  TextFrame frame_;  // the window's thread's
  PosixServices services_;
  KeyBuffer keys_;
  SdlScreen screen_;
  SdlTone tone_;
  SdlKeys keysIn_;  // the window's thread's
  std::atomic<bool> programEnded_{false};
  std::atomic<bool> closed_{false};
};

bool redirected(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode);
}

int WiredWindow::run(const std::function<int()>& program) {
  int status = 0;
  std::exception_ptr fault;
  std::thread worker;
  {
    const WatchedSignalsBlocked blocked;
    worker = std::thread([&] {
      try {
        status = program();
      } catch (...) {
        fault = std::current_exception();
      }
      programEnded_.store(true, std::memory_order_seq_cst);
      // SDL's queue is all but never full; when it is, the window's thread
      // empties it soon.
      while (!events_.post(SdlEvent::programEnded)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  serve();
  worker.join();
  view_.reset();
  if (fault) std::rethrow_exception(fault);
  if (tone_.audioHangs()) {
    // Everything of the run's own is handed back by now. The process ends
    // here: the C library's end would flush every open file, a hung audio
    // driver's own among them (SDL's disk driver writes through one), and
    // wait for it as its thread does.
    quitAllButAudio();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
  }
  return status;
}

// The window's thread: SDL's events, and the blink's turns when something
// blinks; it sleeps in SDL's wait otherwise.
void WiredWindow::serve() {
  while (!programEnded_.load(std::memory_order_seq_cst)) {
    SDL_Event event;
    int got = 0;
    if (view_->blinks()) {
      const Clock::duration sinceEpoch = Clock::now() - epoch_;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          epoch_ + nextBlinkChange(sinceEpoch) - Clock::now());
      got = SDL_WaitEventTimeout(&event, static_cast<int>(std::max<long long>(left.count(), 0)));
    } else {
      got = SDL_WaitEvent(&event);
    }
    if (got != 0 && !dispatch(event)) return;
    view_->blink(phaseNow());
  }
}

// One event; false once the program has ended.
bool WiredWindow::dispatch(const SDL_Event& event) {
  if (events_.is(event, SdlEvent::programEnded)) return false;
  if (events_.is(event, SdlEvent::frame)) {
    if (mailbox_.take(frame_)) view_->show(std::move(frame_), phaseNow());
  } else if (event.type == SDL_WINDOWEVENT && event.window.windowID == view_->id()) {
    windowEvent(event.window);
  } else if (event.type == SDL_QUIT) {
    terminate(windowClosed());
  } else {
    keysIn_.handle(event);
  }
  return true;
}

void WiredWindow::windowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
      view_->redrawAll();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      terminate(windowClosed());
      break;
    default:
      break;
  }
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL started with the video driver of a display that is named, in SDL's
// own order; an SDL_VIDEODRIVER of the user's is taken as it stands. A
// driver for no display (the offscreen one, the console's KMS) is never
// taken by chance. Nothing, or the one line to show.
std::optional<std::string> startVideo() {
  struct Display {
    const char* driver;  // nullptr: SDL's choice, which the user made
    std::string name;
  };
  std::vector<Display> displays;
  if (named("SDL_VIDEODRIVER")) {
    displays.push_back({nullptr, std::string("SDL_VIDEODRIVER=") + std::getenv("SDL_VIDEODRIVER")});
  } else {
    if (named("DISPLAY"))
      displays.push_back({"x11", std::string("X display ") + std::getenv("DISPLAY")});
    if (named("WAYLAND_DISPLAY")) {
      displays.push_back(
          {"wayland", std::string("Wayland display ") + std::getenv("WAYLAND_DISPLAY")});
    }
  }
  if (displays.empty()) {
    return "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)";
  }
  std::string why;
  for (const Display& display : displays) {
    if (display.driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, display.driver);
    const char* driver =
        display.driver != nullptr ? display.driver : std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::string_view(driver).find("x11") != std::string_view::npos) {
      passOverLateX11Wakeups();
    }
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return std::nullopt;
    why += (why.empty() ? "" : "; ") + display.name + ": " + SDL_GetError();
    SDL_Quit();
  }
  return "cannot open the window (" + why + ")";
}

}  // namespace

OpenResult<SdlMachine> SdlMachine::open(const WindowOptions& options) {
  // Before the display's connection takes a missing descriptor's number.
  PosixServices::openMissingStandardDescriptors();
  // The signals are the machine's (the signal watcher's), not SDL's; a window
  // in full screen stays there when another window takes the focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
  const WatchedSignalsBlocked blocked;
  if (const std::optional<std::string> why = startVideo()) {
    return OpenResult<SdlMachine>::refused(*why);
  }
  std::string why;
  std::unique_ptr<WindowView> view = WindowView::open(kTitle, options.mode, why);
  if (!view) {
    SDL_Quit();
    return OpenResult<SdlMachine>::refused("cannot open the window: " + why);
  }
  auto machine = std::make_unique<WiredWindow>(options, std::move(view));
  if (!machine->eventsRegistered()) {
    return OpenResult<SdlMachine>::refused(
        "cannot open the window: SDL has no room for its events");
  }
  return OpenResult<SdlMachine>(std::move(machine));
}

int SdlMachine::terminationStatus(Termination termination) const {
  return PosixServices::terminationStatus(termination);
}

Termination SdlMachine::windowClosed() {
  return Termination{SIGHUP};
}

}  // namespace vornellumbrik::platform
