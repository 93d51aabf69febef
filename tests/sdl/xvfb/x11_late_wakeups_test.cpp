// A client message sent on one connection to a window that another has just
// destroyed, as SDL's wakeup of its waiting thread can be at the window's
// end: its BadWindow is passed over instead of ending the process through
// Xlib's default handler (which exits with status 1). Any other error still
// reaches the handler that was there before.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/sdl/x11_late_wakeups.h"
#include "sdl/support/xvfb_display.h"

// Last: Xlib's macros (None, Bool, Status) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace vornellumbrik::test {
namespace {

struct SeenError {
  unsigned char code;
  unsigned char request;
};
std::vector<SeenError> seenBefore;

// Stands for Xlib's default handler (which would end the test's process).
int handlerBefore(Display*, XErrorEvent* error) {
  seenBefore.push_back({error->error_code, error->request_code});
  return 0;
}

TEST(X11LateWakeups, AWakeupForAWindowAlreadyGoneIsPassedOverAndOtherErrorsAreNot) {
  const XvfbDisplay display;
  for (const std::string& variable : display.environment()) {
    const std::size_t equals = variable.find('=');
    ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
  }
  XSetErrorHandler(&handlerBefore);
  platform::passOverLateX11Wakeups();

  Display* windows = XOpenDisplay(display.name().c_str());
  Display* wakeups = XOpenDisplay(display.name().c_str());
  ASSERT_NE(windows, nullptr);
  ASSERT_NE(wakeups, nullptr);
  const Window window =
      XCreateSimpleWindow(windows, DefaultRootWindow(windows), 0, 0, 10, 10, 0, 0, 0);
  XSync(windows, False);
  XDestroyWindow(windows, window);
  XSync(windows, False);

  XEvent wakeup{};
  wakeup.xclient.type = ClientMessage;
  wakeup.xclient.window = window;
  wakeup.xclient.message_type = XInternAtom(wakeups, "_SDL_WAKEUP", False);
  wakeup.xclient.format = 8;
  XSendEvent(wakeups, window, False, NoEventMask, &wakeup);
  XSync(wakeups, False);
  EXPECT_TRUE(seenBefore.empty()) << "the late wakeup's error was handed on";

  XMapWindow(wakeups, window);
  XSync(wakeups, False);
  ASSERT_EQ(seenBefore.size(), 1u);
  EXPECT_EQ(seenBefore[0].code, BadWindow);
  EXPECT_EQ(seenBefore[0].request, X_MapWindow);

  XCloseDisplay(wakeups);
  XCloseDisplay(windows);
}

}  // namespace
}  // namespace vornellumbrik::test
