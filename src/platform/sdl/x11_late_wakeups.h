// SDL's X11 driver wakes the thread that waits for the window's events with a
// client message sent to the window on a second connection of its own. A
// wakeup sent just as the wait ends anyway (a timeout, another event) is
// still on its way when the window's thread, having seen the program end,
// destroys the window; the server then answers it with BadWindow, Xlib's
// default handler ends the process with status 1 as the connection closes,
// and the run's own status is lost.
//
// Such a message has nothing left to wake, and its error is passed over.
// Every other X error goes to the handler there was before, as it would.
#pragma once

namespace vornellumbrik::platform {

// Before SDL's X11 driver starts, so that SDL hands its own errors on to this
// handler and puts it back as it shuts down, when the second connection
// closes. Loads Xlib (SDL's driver would load it next) and keeps it loaded;
// without Xlib, nothing. Repeated calls install it once.
void passOverLateX11Wakeups();

}  // namespace vornellumbrik::platform
