// The PC's type-ahead buffer with the key watcher in front of it: every key
// press and release is shown to the watcher first, and the presses it lets
// pass are buffered for the dialogue. Whatever reads a platform's keys (a
// terminal's reader thread, a window's events, a console's input records)
// delivers them here.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

#include "platform/doorbell.h"
#include "platform/keyboard.h"
#include "platform/pc/pc_keyboard.h"

namespace vornellumbrik::platform {

class KeyBuffer final : public Keyboard {
 public:
  explicit KeyBuffer(Doorbell& doorbell) : doorbell_(doorbell) {}

  bool keyWaiting() override;
  KeyPress readKey() override;
  void discardTypeAhead() override;
  void installWatcher(KeyWatcherHook* watcher) override;

  // Any thread: shows the stroke to the watcher; unless it consumes it,
  // buffers the press's BIOS code, if it has one; then rings the doorbell.
  void deliver(const pc::KeyDelivery& key);
  // Ctrl+Break pressed and released, as if typed.
  void deliverBreak();

  // Room for a pasted answer, and more; further keys are dropped.
  static constexpr std::size_t kCapacity = 65536;

 private:
  Doorbell& doorbell_;
  std::mutex watcherMutex_;  // held while the watcher runs
  KeyWatcherHook* watcher_ = nullptr;
  std::mutex bufferMutex_;
  std::deque<KeyPress> buffer_;
};

}  // namespace vornellumbrik::platform
