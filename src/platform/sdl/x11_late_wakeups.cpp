// Xlib's error handler through dlsym: the window program does not link Xlib,
// which only SDL's X11 driver needs.
#include "platform/sdl/x11_late_wakeups.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <mutex>

namespace vornellumbrik::platform {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

ErrorHandler handlerBefore = nullptr;

int passOver(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

}  // namespace

void passOverLateX11Wakeups() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never closed: the handler lives in this copy of Xlib for the process.
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (xlib == nullptr) return;
    auto setErrorHandler =
        reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(::dlsym(xlib, "XSetErrorHandler"));
    if (setErrorHandler == nullptr) return;
    handlerBefore = setErrorHandler(&passOver);
  });
}

}  // namespace vornellumbrik::platform
