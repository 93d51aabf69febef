// The working precision on the active path: the first facts everything else rests on.
#include <gtest/gtest.h>

#include "numeric/arithmetic.h"

namespace vornellumbrik {
namespace {

TEST(WorkingPrecision, KeepsMoreThanSingleBeforeTheStore) {
  // 50 / 4 * 12 * 1.03 is 154.4999957 in the working precision, 154.5 once stored.
  EXPECT_EQ(storeSingle(Working(50.0F) / 4.0F * 12.0F * 1.03F), 154.5F);
}

}  // namespace
}  // namespace vornellumbrik
