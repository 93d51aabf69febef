// The tone time base's wall-clock pace: a period on time is due at its place
// in the run; a late one at once, with the schedule moved later rather than
// a burst of the missed periods; the time moved is gained back an eighth of
// a period every period, and only as far as the leeway allows.
#include "platform/pc/period_pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Clock = PeriodPacer::Clock;

constexpr std::chrono::nanoseconds kPeriod = 1'716'400ns;
const Clock::time_point kStart = Clock::time_point(10s);

std::chrono::nanoseconds sinceStart(Clock::time_point t) {
  return t - kStart;
}

TEST(PeriodPacer, APeriodOnTimeIsDueAtItsPlaceInTheRun) {
  PeriodPacer pacer(kPeriod, 10ms);
  pacer.start(kStart);
  EXPECT_EQ(pacer.due(0ns, kStart), kStart);
  // Asked early, or a little late (under half a period): its own place.
  EXPECT_EQ(pacer.due(3 * kPeriod, kStart), kStart + 3 * kPeriod);
  EXPECT_EQ(pacer.due(4 * kPeriod, kStart + 4 * kPeriod + kPeriod / 2), kStart + 4 * kPeriod);
}

TEST(PeriodPacer, ALatePeriodIsDueAtOnceAndTheNextOnesFollowItAPeriodApart) {
  PeriodPacer pacer(kPeriod, 0ns);
  pacer.start(kStart);
  const Clock::time_point late = kStart + 5 * kPeriod + 3ms;
  EXPECT_EQ(pacer.due(5 * kPeriod, late), late);
  // Not a burst: the missed time is not made up with no leeway.
  EXPECT_EQ(pacer.due(6 * kPeriod, late), late + kPeriod);
  EXPECT_EQ(pacer.due(7 * kPeriod, late + kPeriod), late + 2 * kPeriod);
}

TEST(PeriodPacer, TheTimeMovedIsGainedBackSlowlyUpToTheLeeway) {
  struct Case {
    std::chrono::nanoseconds leeway;
    std::chrono::nanoseconds late;
    std::chrono::nanoseconds gainedAfter64;  // after 64 more periods
  };
  const Case cases[] = {
      {30ms, 20ms, 64 * (kPeriod / 8)},  // 64 periods gain 8 periods' time back
      {10ms, 1ms, 1ms},                  // ... but never more than was lost
      {2ms, 3ms, 2ms},                   // ... nor more than the leeway
      {0ns, 3ms, 0ns},
  };
  for (const Case& c : cases) {
    PeriodPacer pacer(kPeriod, c.leeway);
    pacer.start(kStart);
    const Clock::time_point late = kStart + kPeriod + c.late;
    ASSERT_EQ(pacer.due(kPeriod, late), late);
    Clock::time_point due = late;
    for (int k = 2; k <= 65; ++k) due = pacer.due(k * kPeriod, due);
    const Clock::time_point unmoved = late + 64 * kPeriod;
    EXPECT_EQ(unmoved - due, c.gainedAfter64)
        << "leeway " << c.leeway.count() << " late " << c.late.count();
    EXPECT_GE(sinceStart(due), 65 * kPeriod) << "never ahead of the first schedule";
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
