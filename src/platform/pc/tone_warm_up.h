// On a console of its own (a terminal, the Windows console), where a refused
// answer sounds the error tone, the sound device is opened ahead of the
// first tone, so that the tone does not wait for it: on the device's thread,
// at the dialogue's first wait, once the first screen is out. A batch run
// opens it at its first tone, and one that plays none never does.
#pragma once

#include <utility>

#include "platform/pc/tone_device.h"
#include "platform/pc/wait_companion.h"

namespace vornellumbrik::platform {

class ToneWarmUp final : public WaitCompanion {
 public:
  explicit ToneWarmUp(ToneDevice& tone) : tone_(tone) {}
  void beforeWait() override {
    if (std::exchange(done_, true)) return;
    tone_.prepare();
  }

 private:
  ToneDevice& tone_;
  bool done_ = false;
};

}  // namespace vornellumbrik::platform
