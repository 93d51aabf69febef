// The window's X connection as Xlib's handlers see it: what is asked of the
// watched window once another client has destroyed it is passed over and
// noted as the window's end, where Xlib's default handler would end the
// process with status 1; any other error still reaches the handler that was
// there before; and a server that goes away is noted while the call that met
// it, and every later one, returns.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/sdl/x11_connection.h"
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

// The program's connection to `display`, with a window of its own that the
// handlers watch, as the window program's.
struct Watched {
  explicit Watched(const XvfbDisplay& display) {
    for (const std::string& variable : display.environment()) {
      const std::size_t equals = variable.find('=');
      ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    platform::watchX11Connection();
    connection = XOpenDisplay(display.name().c_str());
    if (connection == nullptr) return;
    window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 10, 10, 0, 0, 0);
    XSync(connection, False);
    platform::watchX11Window(window, connection);
  }
  Display* connection = nullptr;
  Window window = 0;
};

TEST(X11Connection, AWindowDestroyedByAnotherClientIsItsEndAndOtherErrorsAreNot) {
  const XvfbDisplay display;
  // Before the handlers, which hand on to the one there was.
  XSetErrorHandler(&handlerBefore);
  const Watched watched(display);
  Display* program = watched.connection;
  const Window window = watched.window;
  Display* another = XOpenDisplay(display.name().c_str());
  ASSERT_NE(program, nullptr);
  ASSERT_NE(another, nullptr);
  EXPECT_FALSE(platform::x11WindowGone());

  XDestroyWindow(another, window);
  XSync(another, False);
  XMapWindow(program, window);
  XSync(program, False);
  EXPECT_TRUE(seenBefore.empty()) << "an error about the window gone was handed on";
  EXPECT_TRUE(platform::x11WindowGone());

  const Window stranger =
      XCreateSimpleWindow(another, DefaultRootWindow(another), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(another, stranger);
  XSync(another, False);
  XMapWindow(program, stranger);
  XSync(program, False);
  ASSERT_EQ(seenBefore.size(), 1u);
  EXPECT_EQ(seenBefore[0].code, BadWindow);
  EXPECT_EQ(seenBefore[0].request, X_MapWindow);

  XCloseDisplay(another);
  XCloseDisplay(program);
}

TEST(X11Connection, AServerThatGoesAwayIsNotedAndTheCallsOnItReturn) {
  XvfbDisplay display;
  const Watched watched(display);
  Display* program = watched.connection;
  const Window window = watched.window;
  ASSERT_NE(program, nullptr);
  EXPECT_FALSE(platform::x11ConnectionLost());

  display.stopServer();
  // Xlib's own handling ends the process at the first call that meets the
  // loss, with status 1.
  XMapWindow(program, window);
  XSync(program, False);
  EXPECT_TRUE(platform::x11ConnectionLost());
  XMapWindow(program, window);
  XSync(program, False);
  XCloseDisplay(program);
}

}  // namespace
}  // namespace vornellumbrik::test
