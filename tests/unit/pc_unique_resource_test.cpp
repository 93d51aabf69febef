// The owner of a system resource, on a resource that counts its closes: each
// value owned is closed exactly once, when its owner goes or is reset, never
// by an owner it was moved away from or given up by, and a failed call's
// result is owned as nothing.
#include "platform/pc/unique_resource.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vornellumbrik::platform {
namespace {

// Values 1 and up; 0 is none, and any negative number is a failed call's.
std::vector<int> gClosed;
struct CountedTraits {
  using Value = int;
  static int none() { return 0; }
  static int normal(int value) { return value < 0 ? 0 : value; }
  static void close(int value) { gClosed.push_back(value); }
};
using Owner = UniqueResource<CountedTraits>;

class UniqueResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { gClosed.clear(); }
};

TEST_F(UniqueResourceTest, ClosesWhatItOwnsOnceWhenItGoes) {
  {
    const Owner owner(7);
    EXPECT_TRUE(owner);
    EXPECT_EQ(owner.get(), 7);
    EXPECT_TRUE(gClosed.empty());
  }
  EXPECT_EQ(gClosed, std::vector<int>{7});
}

TEST_F(UniqueResourceTest, AMoveHandsTheValueOnAndTheOldOwnerClosesNothing) {
  {
    Owner first(3);
    Owner moved(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): what a move leaves
    Owner second;
    second = std::move(moved);
    EXPECT_FALSE(moved);  // NOLINT(bugprone-use-after-move)
    Owner& same = second;
    second = std::move(same);  // to itself: nothing changes
    EXPECT_EQ(second.get(), 3);
    EXPECT_TRUE(gClosed.empty());
    second = Owner(4);  // owning another closes the one owned before
    EXPECT_EQ(gClosed, std::vector<int>{3});
  }
  EXPECT_EQ(gClosed, (std::vector<int>{3, 4}));
}

TEST_F(UniqueResourceTest, ResetClosesTheOldValueButNotTheSameOne) {
  Owner owner(5);
  owner.reset(5);
  EXPECT_TRUE(gClosed.empty());
  owner.reset(6);
  EXPECT_EQ(gClosed, std::vector<int>{5});
  owner.reset();
  EXPECT_FALSE(owner);
  EXPECT_EQ(gClosed, (std::vector<int>{5, 6}));
}

TEST_F(UniqueResourceTest, ReleaseGivesTheValueUpUnclosed) {
  {
    Owner owner(9);
    EXPECT_EQ(owner.release(), 9);
    EXPECT_FALSE(owner);
  }
  EXPECT_TRUE(gClosed.empty());
}

TEST_F(UniqueResourceTest, AFailedCallsResultOwnsNothingAndIsNeverClosed) {
  {
    Owner failed(-1);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.get(), 0);
    Owner reset(2);
    reset.reset(-5);
    EXPECT_FALSE(reset);
  }
  EXPECT_EQ(gClosed, std::vector<int>{2});
}

}  // namespace
}  // namespace vornellumbrik::platform
