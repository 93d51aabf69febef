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

void KeyBuffer::deliver(const pc::KeyDelivery& key) {
  bool consumed = false;
  {
    std::lock_guard lock(watcherMutex_);
    if (watcher_ != nullptr) consumed = watcher_->watchKey(key.stroke);
  }
  if (!consumed && key.buffered && !key.stroke.released) {
    std::lock_guard lock(bufferMutex_);
    if (buffer_.size() < kCapacity) buffer_.push_back(*key.buffered);
  }
  doorbell_.ring();
}

void KeyBuffer::deliverBreak() {
  // Ctrl + Break (the Scroll Lock key with Ctrl); the BIOS buffers 0000h for
  // it when nothing takes it first.
  pc::KeyDelivery key{
      .stroke = {.scanCode = pc::makeCode(pc::kScrollLock), .released = false, .ctrl = true},
      .buffered = KeyPress{0, 0}};
  deliver(key);
  key.stroke.released = true;
  key.buffered.reset();
  deliver(key);
}

}  // namespace vornellumbrik::platform
