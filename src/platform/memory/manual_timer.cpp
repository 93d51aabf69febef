// The recording tone generator and the manual timer stepped by a test.
#include "platform/memory/manual_timer.h"

namespace vornellumbrik::platform {

ManualTimer::ManualTimer(RecordingToneGenerator& generator, MemoryDoorbell* doorbell)
    : generator_(generator) {
  if (doorbell != nullptr) doorbell->addAdvancer([this] { return step(); });
}

void ManualTimer::startPeriodicTimer(std::uint16_t countsPerPeriod, PeriodHandler& handler) {
  countsPerPeriod_ = countsPerPeriod;
  handler_ = &handler;
}

bool ManualTimer::step() {
  if (handler_ == nullptr) return false;
  handler_->onPeriod();
  periods_.push_back(generator_.speakerIsOn() ? generator_.divisor() : std::uint16_t{0});
  return true;
}

}  // namespace vornellumbrik::platform
