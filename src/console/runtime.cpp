// The console services of one run, and the stop sequence that ends it.
#include "console/runtime.h"

#include <chrono>
#include <string>

namespace vornellumbrik {
namespace {

// Before the final key wait, so that a key still held from the dialogue does
// not end it at once.
constexpr std::chrono::milliseconds kPauseBeforeKeyWait{250};

}  // namespace

Runtime::Runtime(platform::Platform p, ArithmeticPath arithmeticPath)
    : platform(p),
      arithmetic(arithmeticPath),
      keyWatcher(p.keyboard, p.doorbell),
      tones(p.toneGenerator, p.timer, keyWatcher, p.doorbell),
      console(p.screen, p.streams, p.printer, tones),
      lineInput(console, p.keyboard, p.streams, keyWatcher, p.doorbell) {
  keyWatcher.setPrinterEchoToggle([this] { console.togglePrinterEcho(); });
}

void Runtime::start() {
  tones.reserveQueue();
  platform.process.disableBreakChecking();
  breakCheckingOff_ = true;
  console.startConsole();
}

StopReason Runtime::stop(const ProgramStop& stop) {
  StopReason end = stop.reason;
  bool outputOpen = stop.reason.kind != StopKind::outputClosed;
  // Every step runs whatever an earlier one met: an output that closes while
  // the report is written only silences what follows.
  auto step = [&](auto&& action) {
    try {
      action();
    } catch (const ProgramStop& inner) {
      if (inner.reason.kind == StopKind::outputClosed) outputOpen = false;
    }
  };

  switch (stop.reason.kind) {
    case StopKind::userBreak:
      step([&] {
        platform.keyboard.discardTypeAhead();
        console.writeStandardOutput("*Break*");
      });
      break;
    case StopKind::fatalError:
      step([&] {
        console.writeStandardOutput(
            fatalReport(stop.reason.error, keyWatcher.currentLine(), stop.place));
      });
      break;
    case StopKind::normalEnd:
    case StopKind::terminated:
    case StopKind::outputClosed:
      break;
  }

  step([&] { tones.stopTones(); });
  const bool breakOrFatal =
      stop.reason.kind == StopKind::userBreak || stop.reason.kind == StopKind::fatalError;
  if (breakOrFatal && outputOpen && platform.streams.inputIsConsole() &&
      platform.streams.outputIsConsole()) {
    step([&] { hitAnyKey(end); });
  }
  step([&] { console.endConsole(); });
  keyWatcher.uninstall();
  if (handBackPlatform) step([&] { handBackPlatform(); });
  // With the platform handed back: a print job may take its time.
  step([&] { platform.printer.finishJob(); });
  if (breakCheckingOff_) {
    platform.process.restoreBreakChecking();
    breakCheckingOff_ = false;
  }
  return end;
}

void Runtime::hitAnyKey(StopReason& end) {
  console.writeStandardOutput("\r\nHit any key to return to system");
  platform.screen.flush();
  platform.process.pause(kPauseBeforeKeyWait);
  platform.keyboard.discardTypeAhead();
  // The watcher stays installed: Ctrl+Break is consumed by it and, with no
  // check taking it here, ignored. Only a key that reaches the buffer counts.
  while (!platform.keyboard.keyWaiting()) {
    if (keyWatcher.stopRequested()) {
      end = StopReason{StopKind::terminated, 0, keyWatcher.stopTermination().code};
      return;
    }
    platform.doorbell.wait();
  }
  platform.keyboard.readKey();
  console.writeStandardOutput("\r\n");
}

}  // namespace vornellumbrik
