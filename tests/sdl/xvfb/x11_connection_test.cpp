// The window's X connection as Xlib's handlers see it: what is asked of the
// watched window once another client has destroyed it is passed over and
// noted as the window's end, where Xlib's default handler would end the
// process with status 1; any other error still reaches the handler that was
// there before; a server that goes away is noted while the call that met
// it, and every later one, returns; and once the run is over, a lost
// connection ends the process with the run's status.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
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
  explicit Watched(const XvfbDisplay& display, bool watch = true) {
    for (const std::string& variable : display.environment()) {
      const std::size_t equals = variable.find('=');
      ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    platform::watchX11Connection();
    connection = XOpenDisplay(display.name().c_str());
    if (connection == nullptr) return;
    window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 10, 10, 0, 0, 0);
    XSync(connection, False);
    if (watch) platform::watchX11Window(window, connection);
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

Bool noEvent(Display*, XEvent*, XPointer) {
  return False;
}

// The run over, the connection is lost under what is left: a wait for an
// event (as SDL's for a window's unmapping), which Xlib goes on with for ever
// on a lost connection, and a connection the handlers do not watch (as SDL's
// second one), which Xlib's own exit would end with status 1. Each ends the
// process at once with the run's status, the buffered output written. The
// loss is the program's client killed by another's.
TEST(X11ConnectionDeathTest, OnceTheRunIsOverALostConnectionEndsTheProcessWithTheRunsStatus) {
  struct Case {
    const char* name;
    bool watched;
    void (*meetLoss)(Display*);
  };
  // clang-format off
  const Case cases[] = {
      {"a wait for an event", true,  [](Display* x) { XEvent e; XIfEvent(x, &e, &noEvent, nullptr); }},
      {"an unwatched connection", false, [](Display* x) { XSync(x, False); }},
  };
  // clang-format on
  const XvfbDisplay display;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          alarm(10);  // a wait that never ends is this child's end too
          const Watched program(display, c.watched);
          Display* another = XOpenDisplay(display.name().c_str());
          if (program.connection == nullptr || another == nullptr) ::_exit(90);
          platform::endProcessOnX11ConnectionLoss(143);
          std::setvbuf(stderr, nullptr, _IOFBF, 1024);
          std::fputs("the run's last words", stderr);
          XKillClient(another, program.window);
          XSync(another, False);
          c.meetLoss(program.connection);
          ::_exit(91);
        },
        ::testing::ExitedWithCode(143), "the run's last words");
  }
}

}  // namespace
}  // namespace vornellumbrik::test
