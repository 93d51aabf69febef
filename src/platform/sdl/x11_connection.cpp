// Xlib's handlers through dlsym: the window program does not link Xlib,
// which only SDL's X11 driver needs.
#include "platform/sdl/x11_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

// Last: Xlib's macros (None, Bool, Status) would spoil the headers above.
#include <X11/Xlib.h>

namespace vornellumbrik::platform {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IOErrorHandler = int (*)(Display*);
using IOErrorExitHandler = void (*)(Display*, void*);

ErrorHandler handlerBefore = nullptr;
void (*unlockDisplay)(Display*) = nullptr;
void (*setIOErrorExitHandler)(Display*, IOErrorExitHandler, void*) = nullptr;

// What the handlers share with the window's thread (they run on whatever
// thread meets the error; in the window program that is the window's).
std::atomic<unsigned long> watched{0};
std::atomic<bool> windowGone{false};
std::atomic<bool> connectionLost{false};
// The status a loss ends the process with, once the run is over.
std::atomic<bool> endOnLoss{false};
std::atomic<int> statusOnLoss{0};

int onError(Display* display, XErrorEvent* error) {
  const unsigned long window = watched.load();
  if (window != 0 && error->resourceid == window) {
    // Nothing is lost by passing over what the window did not take; a
    // window that is no more is its end.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) windowGone.store(true);
    return 0;
  }
  return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

// On every connection of the process's, SDL's own too.
int onIOError(Display*) {
  connectionLost.store(true);
  if (endOnLoss.load()) {
    // Everything of the run's is handed back by now. The process ends as
    // where the audio hangs: the C library's end would flush every open
    // file, a hung audio driver's own among them.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(statusOnLoss.load());
  }
  return 0;
}

// Xlib calls this after onIOError, in place of its own exit: the call that
// met the loss returns, and so does every later one on the display. Xlib
// holds the display's user lock for the call that met it, which nothing
// would let go otherwise.
void onIOErrorExit(Display* display, void*) {
  if (unlockDisplay != nullptr) unlockDisplay(display);
}

}  // namespace

void watchX11Connection() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never closed: the handlers live in this copy of Xlib for the process.
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (xlib == nullptr) return;
    auto setErrorHandler =
        reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(::dlsym(xlib, "XSetErrorHandler"));
    auto setIOErrorHandler =
        reinterpret_cast<IOErrorHandler (*)(IOErrorHandler)>(::dlsym(xlib, "XSetIOErrorHandler"));
    unlockDisplay = reinterpret_cast<void (*)(Display*)>(::dlsym(xlib, "XUnlockDisplay"));
    // Xlib 1.7 and later; without it a lost connection still ends the
    // process, as the I/O error handler's return does there.
    setIOErrorExitHandler = reinterpret_cast<void (*)(Display*, IOErrorExitHandler, void*)>(
        ::dlsym(xlib, "XSetIOErrorExitHandler"));
    if (setErrorHandler != nullptr) handlerBefore = setErrorHandler(&onError);
    if (setIOErrorHandler != nullptr && setIOErrorExitHandler != nullptr) {
      setIOErrorHandler(&onIOError);
    }
  });
}

void watchX11Window(unsigned long window, void* display) {
  watched.store(window);
  if (setIOErrorExitHandler != nullptr && display != nullptr) {
    setIOErrorExitHandler(static_cast<Display*>(display), &onIOErrorExit, nullptr);
  }
}

std::optional<X11Window> watchX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  watchX11Window(info.info.x11.window, info.info.x11.display);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return X11Window{ConnectionNumber(info.info.x11.display), info.info.x11.window};
}

void endProcessOnX11ConnectionLoss(int status) {
  statusOnLoss.store(status);
  endOnLoss.store(true);
}

bool x11WindowGone() {
  return windowGone.load();
}

bool x11ConnectionLost() {
  return connectionLost.load();
}

bool x11WindowDestroyed(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  if (event.type != DestroyNotify || event.xdestroywindow.window != watched.load()) return false;
  windowGone.store(true);
  return true;
}

}  // namespace vornellumbrik::platform
