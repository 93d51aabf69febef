// The console services of one run, and the stop sequence that ends it.
#include "console/runtime.h"

namespace vornellumbrik {

Runtime::Runtime(Platform p)
    : platform(p),
      keyEvents(p.keyboard, p.doorbell),
      tones(p.toneGenerator, p.timer, keyEvents, p.doorbell),
      console(p.screen, p.streams, p.printer, tones),
      lineInput(console, p.keyboard, p.streams, keyEvents, p.doorbell) {
  keyEvents.setPrinterEchoToggle([this] { console.togglePrinterEcho(); });
}

void Runtime::start() {
  tones.reserveQueue();
  platform.process.disableBreakChecking();
  console.startConsole();
}

int Runtime::stop(const ProgramStop& stop) {
  tones.stopTones();
  console.endConsole();
  keyEvents.uninstall();
  platform.process.restoreBreakChecking();
  return exitStatus(stop.reason);
}

int exitStatus(const StopReason& reason) {
  switch (reason.kind) {
    case StopKind::normalEnd: return 0;
    case StopKind::userBreak: return 130;
    case StopKind::fatalError: return reason.error;
    case StopKind::terminated: return 128 + reason.signal;
    case StopKind::outputClosed: return 0;
  }
  return 0;
}

}  // namespace vornellumbrik
