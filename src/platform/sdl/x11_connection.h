// The window's connection to the X server as Xlib's handlers see it. Xlib's
// default handlers end the process with status 1 and a message of their own:
// on any error, and when the connection is lost (the server gone, or the
// program's client killed). Two of those are the window's end, not the
// program's fault, and are noted here instead for the window's thread, which
// ends the run as a hang-up of the display: a window that another client
// destroyed (what is asked of it after meets BadWindow or BadDrawable), and a
// lost connection. Every other X error goes to the handler there was before,
// as it would.
#pragma once

#include <optional>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace vornellumbrik::platform {

// Before SDL's X11 driver starts, so that SDL hands its own errors on to
// this handler and puts it back as it shuts down: the error and I/O error
// handlers, installed once. Loads Xlib (SDL's driver would load it next) and
// keeps it loaded; without Xlib, nothing.
void watchX11Connection();

// The window's X connection and window.
struct X11Window {
  int connection;  // the connection's descriptor, readable when the server said something
  unsigned long window;
};

// Watches `window` (SDL's, on the window's thread, once it is open): errors
// about it are passed over, a lost connection leaves Xlib's calls on its
// display returning (where Xlib has XSetIOErrorExitHandler, 1.7 and later)
// rather than ending the process, and the window system's events come with
// SDL's (SDL_SYSWMEVENT) for x11WindowDestroyed. Nothing when the window is
// not on X11.
std::optional<X11Window> watchX11Window(SDL_Window* window);
// The same on an X window of a display the caller opened itself.
void watchX11Window(unsigned long window, void* display);

// What the handlers have noted so far: the watched window destroyed by
// another client, the connection lost.
bool x11WindowGone();
bool x11ConnectionLost();

// The run is over and handed back, its status `status`: from here on a lost
// connection ends the process at once with that status. What is left (the
// window destroyed, SDL shut down) cannot live through a loss: SDL waits for
// the window's unmapping in XIfEvent, which on a lost connection loops for
// ever, and closes a second connection of its own, where Xlib's exit ends
// the process with status 1.
void endProcessOnX11ConnectionLoss(int status);

// Whether `message` (an SDL_SYSWMEVENT's) says the watched window was
// destroyed; noted as gone if so.
bool x11WindowDestroyed(const SDL_SysWMmsg& message);

}  // namespace vornellumbrik::platform
