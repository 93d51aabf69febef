// The keyboard of the Windows console. A reader thread waits on the console's
// input, turns its key records into PC key events (win32_keys), shows
// every event to the installed key watcher and puts the presses it lets pass
// into a type-ahead buffer, then rings the doorbell. The input mode is raw
// while it runs (no processed input: Ctrl+C is a key; window events on;
// quick edit off) and given back at the end. An input that can no longer be
// read is said to the machine, whose run would otherwise wait for ever for
// a key.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <thread>

#include "platform/doorbell.h"
#include "platform/open_result.h"
#include "platform/pc/key_buffer.h"
#include "platform/win32/break_presses.h"
#include "platform/win32/owned_handle.h"

namespace vornellumbrik::platform {

// How reading a console's input ended.
enum class ReaderEnd {
  stopped,  // `stop` was set
  failed    // the input could no longer be waited on or read
};

// Reads the console input `input` until `stop` (a manual-reset event) is
// set, handing each record to `dispatch`. An input that fails (a console
// that is gone, a handle that is no console's) ends it too.
ReaderEnd readConsoleRecords(HANDLE input, HANDLE stop,
                             const std::function<void(const INPUT_RECORD&)>& dispatch);

class Win32Keyboard {
 public:
  // Takes the console input `input` (it stays the caller's): its mode set,
  // the reader started. `onResize` runs on the reader's thread when the
  // screen buffer's size changes; `onReadFailed` there once when the input
  // can no longer be read, and nothing more is read. Refused, with the line
  // to show, when `input` is no console or the reader cannot be had; the
  // input mode is as it was then.
  static OpenResult<Win32Keyboard> open(HANDLE input, Doorbell& doorbell,
                                        std::function<void()> onResize,
                                        std::function<void()> onReadFailed);
  ~Win32Keyboard();
  Win32Keyboard(const Win32Keyboard&) = delete;
  Win32Keyboard& operator=(const Win32Keyboard&) = delete;

  Keyboard& keyboard() { return keys_; }

  // The console's Ctrl+Break event (any thread): the break key, unless the
  // same press also came as a key record.
  void deliverBreakEvent();
  // Stops the reader and gives the input mode back. Safe to call twice.
  void close();

 private:
  Win32Keyboard(HANDLE input, DWORD originalMode, Doorbell& doorbell,
                std::function<void()> onResize, std::function<void()> onReadFailed,
                OwnedHandle stop);
  void readerLoop();
  void dispatch(const INPUT_RECORD& record);
  void dispatchKey(const KEY_EVENT_RECORD& key);

  const HANDLE input_;
  const DWORD originalMode_;
  KeyBuffer keys_;
  std::function<void()> onResize_;
  std::function<void()> onReadFailed_;
  const OwnedHandle stop_;  // manual reset: the reader ends

  BreakPresses breaks_;
  bool droppingBreakRecord_ = false;  // the reader's own: the record's release goes too

  bool closed_ = false;
  std::thread reader_;
};

}  // namespace vornellumbrik::platform
