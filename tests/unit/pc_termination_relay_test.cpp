// The requests to end the program: passed on to the handler, or held until
// there is one; the first held request is the one passed on.
#include "platform/pc/termination_relay.h"

#include <gtest/gtest.h>

#include <vector>

namespace vornellumbrik::platform {
namespace {

TEST(TerminationRelay, PassesOnOrHoldsUntilThereIsAHandler) {
  TerminationRelay relay;
  EXPECT_FALSE(relay.request(Termination{1}));
  EXPECT_FALSE(relay.request(Termination{15}));
  std::vector<int> seen;
  relay.setHandler([&](Termination t) { seen.push_back(t.code); });
  EXPECT_EQ(seen, std::vector<int>{1}) << "the first held request, once";
  EXPECT_TRUE(relay.request(Termination{3}));
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  relay.setHandler({});
  EXPECT_FALSE(relay.request(Termination{9}));
  EXPECT_EQ(seen.size(), 2U) << "no handler: held again";
}

}  // namespace
}  // namespace vornellumbrik::platform
