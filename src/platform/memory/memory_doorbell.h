// The doorbell of the in-memory platform. Nothing runs beside a test's dialogue,
// so a wait with no ring pending moves the scripted world on instead: the
// advancers run in order until one of them makes progress (delivers a scripted
// key, runs a timer period). A wait that nothing can end is a test failure.
#pragma once

#include <functional>
#include <vector>

#include "platform/doorbell.h"

namespace vornellumbrik::platform {

class MemoryDoorbell final : public Doorbell {
 public:
  // An advancer returns true when it moved the world on.
  using Advancer = std::function<bool()>;

  void addAdvancer(Advancer advancer) { advancers_.push_back(std::move(advancer)); }

  void ring() override { rung_ = true; }
  void wait() override;

  int waits() const { return waits_; }

 private:
  std::vector<Advancer> advancers_;
  bool rung_ = false;
  int waits_ = 0;
};

// Thrown by a wait that nothing can end.
struct WaitForever {};

}  // namespace vornellumbrik::platform
