// The type-ahead buffer and the watcher dispatch in front of it.
#include "platform/pc/key_buffer.h"

namespace vornellumbrik::platform {

bool KeyBuffer::keyWaiting() {
  std::lock_guard lock(bufferMutex_);
  return !buffer_.empty();
}

KeyPress KeyBuffer::readKey() {
  std::lock_guard lock(bufferMutex_);
  if (buffer_.empty()) return {};
  const KeyPress key = buffer_.front();
  buffer_.pop_front();
  return key;
}

void KeyBuffer::discardTypeAhead() {
  std::lock_guard lock(bufferMutex_);
  buffer_.clear();
}

void KeyBuffer::installWatcher(KeyWatcherHook* watcher) {
  std::lock_guard lock(watcherMutex_);
  watcher_ = watcher;
}

void KeyBuffer::deliver(const KeyStroke& stroke, std::optional<KeyPress> press) {
  bool consumed = false;
  {
    std::lock_guard lock(watcherMutex_);
    if (watcher_ != nullptr) consumed = watcher_->watchKey(stroke);
  }
  if (!consumed && press && !stroke.released) {
    std::lock_guard lock(bufferMutex_);
    if (buffer_.size() < kCapacity) buffer_.push_back(*press);
  }
  doorbell_.ring();
}

void KeyBuffer::deliverBreak() {
  // Ctrl + Break (the Scroll Lock key with Ctrl); the BIOS buffers 0000h for
  // it when nothing takes it first.
  KeyStroke stroke{.scanCode = 0x46, .character = 0, .released = false, .ctrl = true};
  deliver(stroke, KeyPress{0, 0});
  stroke.released = true;
  deliver(stroke, std::nullopt);
}

}  // namespace vornellumbrik::platform
