// The console's control events, taken by a handler routine that only sets a
// flag and wakes a thread of its own, which runs the callbacks: Ctrl+Break
// (and a Ctrl+C event another program raises) is the user's break;
// the console window closed, the user logging off and the system shutting
// down end the program, as a hang-up does on a terminal. Only one
// ControlEvents exists at a time.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/open_result.h"
#include "platform/win32/owned_handle.h"

namespace vornellumbrik::platform {

class ControlEvents {
 public:
  struct Callbacks {
    std::function<void()> onBreak{};                 // CTRL_BREAK_EVENT, CTRL_C_EVENT
    std::function<void(DWORD event)> onTerminate{};  // CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT,
                                                     // CTRL_SHUTDOWN_EVENT
  };

  // Puts the handler routine in front of the console's own. The break events
  // are caught from the start. Refused, with the line to show, when the
  // events' thread cannot be had; nothing is put in front then.
  static OpenResult<ControlEvents> open(Callbacks callbacks);
  // The same on an auto-reset event made beforehand, which wakes the thread.
  // Throws std::system_error only when the thread cannot be started, before
  // the handler routine is put in.
  ControlEvents(Callbacks callbacks, OwnedHandle wake);
  ~ControlEvents();
  ControlEvents(const ControlEvents&) = delete;
  ControlEvents& operator=(const ControlEvents&) = delete;

  // The break events to the program, or (released) on to the console's own
  // handling, which ends the process.
  void catchBreak() { breakCaught_.store(true); }
  void releaseBreak() { breakCaught_.store(false); }

  // Takes the handler routine away and stops the thread. A handler routine
  // still running (the system runs each on a thread of its own) has left
  // this object when it returns, and one that comes after does nothing: the
  // event goes on to the console's own handling. Safe to call twice.
  void close();

  // What the handler routine does with one event; also what a test calls.
  // Returns whether the event was handled: never after the close. A
  // termination it handled never returns: the system ends the process as
  // soon as the handler routine does, so it holds that end off until the
  // program has stopped, handed the console back and ended the process with
  // its own status (the system's timeout for the event still applies).
  BOOL handle(DWORD event);

 private:
  friend BOOL WINAPI consoleControl(DWORD event);

  void run();
  // The flags set and the thread woken, unless closed; whether it was
  // handled. Never blocks.
  BOOL note(DWORD event);

  Callbacks callbacks_;
  std::atomic<bool> breakCaught_{true};
  std::atomic<bool> breakPending_{false};
  std::atomic<DWORD> terminationPending_{0};  // 0: none (no termination event is 0)
  std::atomic<bool> stopping_{false};
  const OwnedHandle wake_;  // auto-reset: something for the thread
  std::mutex noting_;       // note() against close()
  bool closed_ = false;
  std::thread thread_;
};

// The handler routine the system calls, on a thread of its own for each
// event, for the one ControlEvents there is.
BOOL WINAPI consoleControl(DWORD event);

}  // namespace vornellumbrik::platform
