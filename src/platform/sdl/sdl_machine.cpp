// The window machine wired together: SDL started, the window opened, the
// parts composed, the program's thread, and the window's event loop.
#include "platform/sdl/sdl_machine.h"

#include <SDL.h>
#include <poll.h>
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
#include "platform/sdl/x11_connection.h"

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
            options.mode, mailbox_, [this] { events_->post(SdlUserEvent::frame); },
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
  void serveX11(const X11Window& x11);
  void serveSdl();
  bool dispatch(const SDL_Event& event);
  void windowEvent(const SDL_WindowEvent& event);
  bool displayGone() const { return x11WindowGone() || x11ConnectionLost(); }
  void noteDisplayGone();
  // Milliseconds to the blink's next turn, or -1 (none) when nothing blinks.
  int untilNextBlink() const;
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
  bool goneSaid_ = false;  // the window's thread's: the hang-up of a display gone was asked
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
      while (!events_->post(SdlUserEvent::programEnded)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  if (const std::optional<X11Window> x11 = watchX11Window(view_->window())) {
    serveX11(*x11);
  } else {
    serveSdl();
  }
  worker.join();
  // A connection lost from here on, while the window is destroyed and SDL
  // shut down, ends the process with the run's status.
  if (!fault) endProcessOnX11ConnectionLoss(status);
  if (x11ConnectionLost()) {
    // Nothing of SDL's may talk to the display again: the window and SDL
    // are left to the end of the process.
    static_cast<void>(view_.release());
    video_->abandon();
  }
  view_.reset();
  if (fault) std::rethrow_exception(fault);
  if (tone_.audioHangs()) {
    // Everything of the run's own is handed back by now. The process ends
    // here: the C library's end would flush every open file, a hung audio
    // driver's own among them (SDL's disk driver writes through one), and
    // wait for it as its thread does. SDL is left alone where the display
    // is gone.
    if (!x11ConnectionLost()) video_->shutDownAllButAudio();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
  }
  return status;
}

// The window's thread on X11: SDL's events pumped and taken, the blink's
// turns drawn, and a sleep on the X connection, the window's own wake
// channel and the next turn. It never sleeps in SDL's own wait: that one
// is woken from other threads by a client message that SDL sends on a second
// connection of its own, which no handler here can keep (a server that went
// away ends the process through it) and whose messages can come too late
// for a window already gone. Every drawing may read the server's events
// into Xlib's queue, where a sleep on the connection would not see them:
// each round pumps after it.
void WiredWindow::serveX11(const X11Window& x11) {
  for (;;) {
    if (!displayGone()) {
      view_->blink(phaseNow());
      SDL_PumpEvents();
    }
    noteDisplayGone();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      if (!dispatch(event)) return;
      continue;
    }
    // A connection that is lost stays readable: it is watched no more.
    const bool connected = !x11ConnectionLost();
    pollfd wakes[2] = {{events_->wakeFd(), POLLIN, 0}, {x11.connection, POLLIN, 0}};
    const int timeout = displayGone() ? -1 : untilNextBlink();
    if (::poll(wakes, connected ? 2 : 1, timeout) > 0 && (wakes[0].revents & POLLIN) != 0) {
      events_->drain();
    }
  }
}

// The window's thread on any other display (Wayland, or the user's
// SDL_VIDEODRIVER): SDL's own wait, which SDL wakes for the events posted.
void WiredWindow::serveSdl() {
  for (;;) {
    SDL_Event event;
    int got = 0;
    if (view_->blinks()) {
      got = SDL_WaitEventTimeout(&event, untilNextBlink());
    } else {
      got = SDL_WaitEvent(&event);
    }
    events_->drain();
    if (got != 0 && !dispatch(event)) return;
    view_->blink(phaseNow());
  }
}

int WiredWindow::untilNextBlink() const {
  if (!view_->blinks()) return -1;
  const Clock::duration sinceEpoch = Clock::now() - epoch_;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      epoch_ + nextBlinkChange(sinceEpoch) - Clock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

// A window that another client destroyed, or a server that went away, is
// the display hung up: the run ends as a hang-up does, once.
void WiredWindow::noteDisplayGone() {
  if (goneSaid_ || !displayGone()) return;
  goneSaid_ = true;
  terminate(windowClosed());
}

// One event; false once the program has ended.
bool WiredWindow::dispatch(const SDL_Event& event) {
  if (events_->is(event, SdlUserEvent::programEnded)) return false;
  if (events_->is(event, SdlUserEvent::frame)) {
    // A display that is gone takes no more frames.
    if (mailbox_.take(frame_) && !displayGone()) view_->show(std::move(frame_), phaseNow());
  } else if (event.type == SDL_SYSWMEVENT) {
    if (event.syswm.msg != nullptr && x11WindowDestroyed(*event.syswm.msg)) noteDisplayGone();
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
      if (!displayGone()) view_->redrawAll();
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
