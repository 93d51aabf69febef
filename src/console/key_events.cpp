// The key-event check of every check point, and KeyWatcher, which notes the
// break, pause and printer-echo keys as they are pressed.
#include "console/key_events.h"

namespace vornellumbrik {
namespace {

constexpr std::uint8_t kScanCtrl = 0x1D;
constexpr std::uint8_t kScanLeftShift = 0x2A;
constexpr std::uint8_t kScanRightShift = 0x36;
constexpr std::uint8_t kScanPrintScreen = 0x37;
constexpr std::uint8_t kScanAlt = 0x38;
constexpr std::uint8_t kScanCapsLock = 0x3A;
constexpr std::uint8_t kScanNumLock = 0x45;
constexpr std::uint8_t kScanScrollLock = 0x46;  // Break with Ctrl
constexpr std::uint8_t kScanInsert = 0x52;

// Reads and clears in one atomic step, so a request stored meanwhile is not wiped unseen; two
// presses before a check count as one.
bool take(std::atomic<std::uint8_t>& flag) { return flag.exchange(0, std::memory_order_acq_rel) != 0; }

}  // namespace

KeyEvents::KeyEvents(platform::Keyboard& keyboard, platform::Doorbell& doorbell)
    : keyboard_(keyboard), doorbell_(doorbell) {}

// The line is stored first, so it is already current if the check throws.
void KeyEvents::pollBreak(std::uint16_t line) {
  currentLine_ = line;
  checkKeyEvents();
}

void KeyEvents::checkKeyEvents() {
  if (!installed_) {
    installed_ = true;
    keyboard_.installWatcher(this);
  }
  // Cleared before the request flags are read: a request arriving later sets it again for the next
  // check. A pause enters the loop even with nothing pending.
  if (eventPending_.exchange(0, std::memory_order_acq_rel) == 0 && !paused()) return;

  // Each pass takes at most one request and starts over, so a stop is looked for before every
  // other one.
  for (;;) {
    if (stopRequested_.load(std::memory_order_acquire) != 0) {
      throw ProgramStop{StopReason{StopKind::terminated, 0, stopSignal_.load()}, {}};
    }
    bool tookOne = false;
    if (take(printerToggleRequested_)) {
      if (togglePrinterEcho_) togglePrinterEcho_();
      tookOne = true;
    } else if (take(pauseToggleRequested_)) {
      paused_.store(paused() ? 0 : 1, std::memory_order_release);
      // Ends the pause but leaves the break request set: the next pass finds nothing more, leaves
      // the loop, and the break is taken below.
      tookOne = true;
    } else if (breakRequested_.load(std::memory_order_acquire) != 0 && paused()) {
      paused_.store(0, std::memory_order_release);
      tookOne = true;
    }
    if (tookOne) continue;
    if (!paused()) break;
    // Paused: the program stands still here until a resume or a break.
    doorbell_.wait();
    eventPending_.store(0, std::memory_order_relaxed);
  }
  if (take(breakRequested_)) breakStop();
}

bool KeyEvents::watchKey(const platform::KeyStroke& key) {
  // The flag is stored before eventPending_, so a check that sees the event also finds its
  // request; the ring wakes a paused wait.
  auto request = [this](std::atomic<std::uint8_t>& flag) {
    flag.store(1, std::memory_order_release);
    eventPending_.store(1, std::memory_order_release);
    doorbell_.ring();
  };
  const bool isPaused = paused();

  if (key.scanCode == kScanScrollLock && key.ctrl) {
    if (!key.released && !key.alt) request(isPaused ? pauseToggleRequested_ : breakRequested_);
    return true;
  }
  // While paused this is swallowed without a request, so it does not resume.
  if (key.scanCode == kScanNumLock && key.ctrl) {
    if (!key.released && !key.alt && !isPaused) request(pauseToggleRequested_);
    return true;
  }
  if (key.scanCode == kScanPrintScreen && key.ctrl) {
    if (!key.released) request(printerToggleRequested_);
    return isPaused;
  }
  if (isPaused) {
    // Shift and Ctrl pass through and the lock keys are swallowed, both without ending the pause.
    switch (key.scanCode) {
      case kScanCtrl:
      case kScanLeftShift:
      case kScanRightShift:
        return false;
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

void KeyEvents::requestStop(StopReason reason) {
  // Relaxed is enough: the release store after it publishes the signal to the check's acquire
  // load.
  stopSignal_.store(reason.signal, std::memory_order_relaxed);
  stopRequested_.store(1, std::memory_order_release);
  eventPending_.store(1, std::memory_order_release);
  doorbell_.ring();
}

// A second call does nothing, while a later check would install the watcher again.
void KeyEvents::uninstall() {
  if (installed_) keyboard_.installWatcher(nullptr);
  installed_ = false;
}

}  // namespace vornellumbrik
