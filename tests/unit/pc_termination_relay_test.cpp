// The termination relay: a request reaches the run's handler and rings the
// doorbell; one that comes while there is no handler is kept for the next
// handler, once.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/termination_relay.h"

namespace vornellumbrik::platform {
namespace {

// Counts the rings.
struct CountingDoorbell final : Doorbell {
  void ring() override { ++rings; }
  void wait() override {}
  int rings = 0;
};

TEST(TerminationRelay, ARequestReachesTheHandlerAndRings) {
  CountingDoorbell doorbell;
  TerminationRelay relay(doorbell);
  std::vector<int> seen;
  relay.setHandler([&seen](Termination t) { seen.push_back(t.code); });
  relay.request(Termination{15});
  EXPECT_EQ(seen, std::vector<int>{15});
  EXPECT_EQ(doorbell.rings, 1);
}

TEST(TerminationRelay, ARequestBeforeTheHandlerIsKeptForItOnce) {
  CountingDoorbell doorbell;
  TerminationRelay relay(doorbell);
  relay.request(Termination{1});
  EXPECT_EQ(doorbell.rings, 0);
  std::vector<int> seen;
  relay.setHandler([&seen](Termination t) { seen.push_back(t.code); });
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_EQ(doorbell.rings, 1);

  // Taken away at the end of a run: the next request waits for a new one.
  relay.setHandler({});
  relay.request(Termination{2});
  relay.setHandler({});
  EXPECT_EQ(seen, std::vector<int>{1}) << "no handler, nothing passed on";
  relay.setHandler([&seen](Termination t) { seen.push_back(t.code); });
  relay.setHandler([&seen](Termination t) { seen.push_back(t.code); });
  EXPECT_EQ(seen, (std::vector<int>{1, 2})) << "passed on once";
}

}  // namespace
}  // namespace vornellumbrik::platform
