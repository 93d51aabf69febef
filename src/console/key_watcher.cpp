// The key-event check of every check point, and KeyWatcher, which notes the
// break, pause and printer-echo keys as they are pressed.
#include "console/key_watcher.h"

namespace vornellumbrik {
namespace {

constexpr std::uint8_t kScanCtrl = 0x1D;
constexpr std::uint8_t kScanLeftShift = 0x2A;
constexpr std::uint8_t kScanRightShift = 0x36;
constexpr std::uint8_t kScanPrintScreen = 0x37;  // also the keypad * key
constexpr std::uint8_t kScanAlt = 0x38;
constexpr std::uint8_t kScanCapsLock = 0x3A;
constexpr std::uint8_t kScanNumLock = 0x45;
constexpr std::uint8_t kScanScrollLock = 0x46;  // Break with Ctrl
constexpr std::uint8_t kScanInsert = 0x52;

bool take(std::atomic<std::uint8_t>& flag) {
  return flag.exchange(0, std::memory_order_acq_rel) != 0;
}

}  // namespace

KeyWatcher::KeyWatcher(platform::Keyboard& keyboard, platform::Doorbell& doorbell)
    : keyboard_(keyboard), doorbell_(doorbell) {}

void KeyWatcher::takeKeyEvents() {
  if (!installed_) {
    installed_ = true;
    keyboard_.installWatcher(this);
  }
  for (;;) {
    if (stopRequested()) {
      // Nothing returns to the dialogue; the stop sequence's key watcher must
      // not go on treating every key as a resume.
      paused_.store(0, std::memory_order_release);
      throw ProgramStop{StopReason{StopKind::terminated, 0, stopTermination().code}, {}};
    }
    // The requests one at a time, in their order of precedence.
    if (take(printerToggleRequested_)) {
      if (togglePrinterEcho_) togglePrinterEcho_();
      continue;
    }
    if (take(pauseToggleRequested_)) {
      paused_.store(paused() ? 0 : 1, std::memory_order_release);
      continue;
    }
    if (paused() && breakRequested_.load(std::memory_order_acquire) != 0) {
      paused_.store(0, std::memory_order_release);
      continue;
    }
    if (!paused()) break;
    // Paused: the program stands still here until a resume or a break. The
    // tone sequencer runs on its own thread meanwhile.
    doorbell_.wait();
    eventPending_.store(0, std::memory_order_release);  // the flags are read again above
  }
  if (take(breakRequested_)) breakStop();
}

void KeyWatcher::request(std::atomic<std::uint8_t>& flag) {
  flag.store(1, std::memory_order_release);
  eventPending_.store(1, std::memory_order_release);
  doorbell_.ring();
}

bool KeyWatcher::watchKey(const platform::KeyStroke& key) {
  const bool isPaused = paused();

  if (key.scanCode == kScanScrollLock && key.ctrl) {
    // Ctrl+Break; with Alt as well it is swallowed and does nothing. While
    // paused it only resumes.
    if (!key.released && !key.alt) request(isPaused ? pauseToggleRequested_ : breakRequested_);
    return true;
  }
  if (key.scanCode == kScanNumLock && key.ctrl) {
    if (!key.released && !key.alt && !isPaused) request(pauseToggleRequested_);
    return true;
  }
  if (key.scanCode == kScanPrintScreen && key.ctrl) {
    if (!key.released) request(printerToggleRequested_);
    return isPaused;
  }
  if (isPaused) {
    switch (key.scanCode) {
      case kScanCtrl:
      case kScanLeftShift:
      case kScanRightShift:
        return false;  // the keyboard keeps track of the modifiers
      case kScanInsert:
      case kScanCapsLock:
      case kScanNumLock:
      case kScanScrollLock:
      case kScanAlt:
        return true;
      default:
        request(pauseToggleRequested_);
        return true;
    }
  }
  return false;
}

void KeyWatcher::requestStop(StopReason reason) {
  stopCode_.store(reason.terminationCode, std::memory_order_release);
  stopRequested_.store(1, std::memory_order_release);
  eventPending_.store(1, std::memory_order_release);
  doorbell_.ring();
}

void KeyWatcher::uninstall() {
  if (installed_) keyboard_.installWatcher(nullptr);
  installed_ = false;
}

}  // namespace vornellumbrik
