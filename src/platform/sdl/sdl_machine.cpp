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
#include <exception>
#include <memory>
#include <thread>

#include "platform/pc/assembled_machine.h"
#include "platform/pc/blink_clock.h"
#include "platform/pc/key_buffer.h"
#include "platform/posix/posix_services.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_tone.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/text_frame.h"
#include "platform/sdl/window_view.h"

namespace vornellumbrik::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Whether a standard descriptor is redirected: a regular file or a pipe.
bool redirected(int fd);

class WiredWindow final : public AssembledMachine<SdlMachine, PosixServices> {
 public:
  WiredWindow(const WindowOptions& options, std::unique_ptr<PosixServices> posix,
              std::unique_ptr<SdlVideo> video, std::unique_ptr<WindowView> view,
              std::unique_ptr<SdlEvents> events)
      : AssembledMachine(std::move(posix)),
        video_(std::move(video)),
        events_(std::move(events)),
        view_(std::move(view)),
        keys_(services().doorbell()),
        screen_(
            options.mode, mailbox_, [this] { events_->post(SdlEvent::frame); },
            [this] { tone_.beep(); }),
        keysIn_([this](const pc::KeyDelivery& d) { keys_.deliver(d); },
                [this] { view_->toggleFullScreen(); }) {
    services().doorbell().addCompanion(screen_);
    services().watchSignals({.onInterrupt = [this] { keys_.deliverBreak(); }});
  }

  ~WiredWindow() override {
    close();
    view_.reset();
    // SDL itself goes with video_: without its audio where that hangs.
    if (tone_.audioHangs()) video_->leaveAudio();
  }

  Platform platform() override {
    return {screen_, keys_, services().streams(),  services().printer(),
            tone_,   tone_, services().doorbell(), services().process()};
  }

  int run(const std::function<int()>& program) override;

 private:
  // The window itself stays until the program's thread has ended: it has
  // nothing to hand back before.
  void handBack() override {
    tone_.close();
    services().handBack({});
  }

  void terminate(Termination termination) { services().terminate(termination); }
  void serve();
  bool dispatch(const SDL_Event& event);
  void windowEvent(const SDL_WindowEvent& event);
  BlinkPhase phaseNow() const { return blinkPhaseAt(Clock::now() - epoch_); }

  const Clock::time_point epoch_ = Clock::now();  // the blink counters' start
  const std::unique_ptr<SdlVideo> video_;         // SDL itself, shut down last
  const std::unique_ptr<SdlEvents> events_;
  std::unique_ptr<WindowView> view_;  // the window's thread's
  FrameMailbox mailbox_;
  TextFrame frame_;  // the window's thread's
  KeyBuffer keys_;
  SdlScreen screen_;
  SdlTone tone_;
  SdlKeys keysIn_;  // the window's thread's
  std::atomic<bool> programEnded_{false};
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
      while (!events_->post(SdlEvent::programEnded)) {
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
    video_->shutDownAllButAudio();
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
  if (events_->is(event, SdlEvent::programEnded)) return false;
  if (events_->is(event, SdlEvent::frame)) {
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
  OpenResult<PosixServices> services = PosixServices::open({.outputCharset = options.outputCharset,
                                                            .inputIsConsole = !redirected(0),
                                                            .outputIsConsole = !redirected(1),
                                                            .signalThread = true});
  if (!services) return OpenResult<SdlMachine>::refused(services.refusal());
  OpenResult<SdlVideo> video = SdlVideo::open();
  if (!video) return OpenResult<SdlMachine>::refused(video.refusal());
  OpenResult<WindowView> view = WindowView::open(kTitle, options.mode);
  if (!view) return OpenResult<SdlMachine>::refused(view.refusal());
  OpenResult<SdlEvents> events = SdlEvents::open();
  if (!events) return OpenResult<SdlMachine>::refused(events.refusal());
  return assemble<SdlMachine>([&] {
    return std::make_unique<WiredWindow>(options, std::move(services).take(),
                                         std::move(video).take(), std::move(view).take(),
                                         std::move(events).take());
  });
}

int SdlMachine::terminationStatus(Termination termination) const {
  return PosixServices::terminationStatus(termination);
}

Termination SdlMachine::windowClosed() {
  return Termination{SIGHUP};
}

}  // namespace vornellumbrik::platform
