// The check points of the dialogue and the key watcher behind them: the user's
// break, pause and printer-echo keys are noted by KeyWatcher as one-byte flags
// on the keyboard's thread, and take effect at the next pollBreak or
// checkKeyEvents on the dialogue's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "numeric/program_stop.h"
#include "platform/doorbell.h"
#include "platform/keyboard.h"
#include "platform/termination.h"

namespace vornellumbrik {

class KeyWatcher final : public platform::KeyWatcherHook {
 public:
  KeyWatcher(platform::Keyboard& keyboard, platform::Doorbell& doorbell);

  // What a printer-echo toggle does: flips the console's printer echo.
  void setPrinterEchoToggle(std::function<void()> toggle) {
    togglePrinterEcho_ = std::move(toggle);
  }

  // Records `line` as the line in progress, then checks for key events; does
  // not return when the user has broken in.
  void pollBreak(std::uint16_t line) {
    currentLine_ = line;
    checkKeyEvents();
  }
  // The same check without recording a line: run inside the waits for a key
  // and for the tone before. With nothing pending it costs one atomic exchange
  // and one test: the check never returns while paused, and the first check
  // finds an event pending so that it installs the watcher.
  void checkKeyEvents() {
    if (eventPending_.exchange(0, std::memory_order_acq_rel) == 0) return;
    takeKeyEvents();
  }

  std::uint16_t currentLine() const { return currentLine_; }
  bool paused() const { return paused_.load(std::memory_order_acquire) != 0; }
  bool installed() const { return installed_; }
  // Whether a termination from outside asked the program to stop, and which.
  bool stopRequested() const { return stopRequested_.load(std::memory_order_acquire) != 0; }
  platform::Termination stopTermination() const {
    return {stopCode_.load(std::memory_order_acquire)};
  }

  // KeyWatcher: runs on the keyboard's thread for every key press and release.
  // Returns true when the key is consumed.
  bool watchKey(const platform::KeyStroke& stroke) override;

  // A termination from the platform: taken at the next check like a break,
  // but it stops the program with `reason`. Any thread.
  void requestStop(StopReason reason);

  // Removes the watcher again (the stop sequence). Safe to call twice.
  void uninstall();

 private:
  // Everything after the fast path: installing the watcher, the requests in
  // their order of precedence, the pause.
  void takeKeyEvents();
  void request(std::atomic<std::uint8_t>& flag);

  platform::Keyboard& keyboard_;
  platform::Doorbell& doorbell_;
  std::function<void()> togglePrinterEcho_;
  std::uint16_t currentLine_ = 0;
  bool installed_ = false;

  // Starts set: the first check takes the slow path and installs the watcher.
  std::atomic<std::uint8_t> eventPending_{1};
  std::atomic<std::uint8_t> breakRequested_{0};
  std::atomic<std::uint8_t> pauseToggleRequested_{0};
  std::atomic<std::uint8_t> printerToggleRequested_{0};
  std::atomic<std::uint8_t> paused_{0};
  std::atomic<std::uint8_t> stopRequested_{0};
  std::atomic<int> stopCode_{0};  // the termination's code
};

}  // namespace vornellumbrik
