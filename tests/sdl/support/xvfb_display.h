// A virtual X display of the test's own: Xvfb on a display number it picks
// itself, reachable only with a cookie of this display's, so that the test
// never needs (or touches) the caller's DISPLAY. Its keymap is the evdev one
// (keycode = Linux key code + 8), US layout unless the test sets another. Real key events go in
// through xdotool (the XTEST extension); screenshots come out through
// ImageMagick's import; the rest (autorepeat, a window's close) through Xlib.
//
//   XvfbDisplay display;
//   ChildProcess program = display.start({binary}, true);
//   const std::string window = display.findWindow("its title");
//   display.focus(window);
//   display.keys({"Home", "KP_Enter", XvfbDisplay::keycode(37)});
//   display.type("220");
//   RgbImage shot = display.screenshot(window);
#pragma once

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "sdl/support/png_file.h"
#include "support/child_process.h"
#include "support/temp_directory.h"

namespace vornellumbrik::test {

class XvfbDisplay {
 public:
  // Starts the server; throws std::runtime_error when it does not come up.
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":N"
  // What a client of this display needs, and nothing else: DISPLAY and
  // XAUTHORITY, then `extra` (NAME=VALUE).
  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const;

  // Starts a program on this display; its standard error goes to a log file
  // of the display's (see log()).
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv, bool captureOutput,
                                      const std::vector<std::string>& extraEnvironment = {},
                                      bool newSession = false) const;

  // The id of the one window with this title, waiting for it to be mapped.
  std::string findWindow(const std::string& title) const;
  // Gives the window the keyboard focus (there is no window manager).
  void focus(const std::string& window) const;
  // The keyboard layout (an XKB layout name: "us", "ru"). Set it before the
  // program starts: a client may read a changed keymap late.
  void setKeyboardLayout(const std::string& layout) const;

  // Key presses and releases, one key at a time, by X key names (keysyms) or
  // by keycodes (keycode()). A modifier is best sent by keycode: xdotool
  // adds a modifier key of its own to a modifier's keysym.
  void keys(const std::vector<std::string>& names) const;
  void keyDown(const std::string& name) const;
  void keyUp(const std::string& name) const;
  // An X keycode as xdotool takes it: three digits, so that 9 is not the key 9.
  static std::string keycode(int code);

  // The server's autorepeat of held keys (on at the start).
  void setAutoRepeat(bool on) const;
  // Asks the window to close, as a window manager's close button does
  // (WM_DELETE_WINDOW).
  void closeWindow(const std::string& window) const;

  // Types UTF-8 text, each character as the key of the layout that makes it.
  // Only characters of the layout: xdotool types any other by giving a spare
  // key its character for a moment, which a client may read too late.
  void type(const std::string& text) const;
  // The window's pixels as they are on the screen now.
  RgbImage screenshot(const std::string& window) const;

  // Ends the server, as one that goes away under its clients does.
  void stopServer() { server_.reset(); }
  // Holds the server where it is (SIGSTOP) until it is ended: a client's
  // next request that waits for an answer waits until the server goes.
  void pauseServer() { server_->signal(SIGSTOP); }

  // Destroys the window, as a client other than the window's own may.
  void destroyWindow(const std::string& window) const;
  // Gives the window another size, as a user's resize through the window
  // manager does.
  void resizeWindow(const std::string& window, int width, int height) const;

  // Where the server's and the clients' messages go.
  std::string log() const { return directory_.file("log"); }
  // A file name in the display's own directory (removed with the display).
  std::string file(const std::string& name) const { return directory_.file(name); }

 private:
  class Connection;
  std::string run(const std::vector<std::string>& argv) const;

  TempDirectory directory_;  // first made, last removed: the server ends before it goes
  std::string authority_;
  std::string name_;
  std::unique_ptr<ChildProcess> server_;
};

}  // namespace vornellumbrik::test
