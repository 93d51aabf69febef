// The tone device. (Placeholder: a timer that never runs, and no sound.)
#include "platform/posix/alsa_tone.h"

namespace vornellumbrik::platform {
namespace {

class SilentDevice final : public ToneDevice {
 public:
  void setToneDivisor(std::uint16_t) override {}
  void speakerOn() override {}
  void speakerOff() override {}
  void startPeriodicTimer(std::uint16_t, PeriodHandler&) override {}
  void stopPeriodicTimer() override {}
  void holdOff() override {}
  void release() override {}
  void passClockTick() override {}
  void close() override {}
};

}  // namespace

std::unique_ptr<ToneDevice> openToneDevice() { return std::make_unique<SilentDevice>(); }

}  // namespace vornellumbrik::platform
