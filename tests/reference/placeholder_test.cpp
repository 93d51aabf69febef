/*
 * Checks that MPFR links and runs: 10 must survive a round trip.
 */
#include <gtest/gtest.h>
#include <mpfr.h>

TEST(MpfrReference, IsAvailable) {
  mpfr_t x;
  mpfr_init2(x, 64);
  mpfr_set_ui(x, 10, MPFR_RNDN);
  EXPECT_EQ(mpfr_get_ui(x, MPFR_RNDN), 10U);
  mpfr_clear(x);
}
