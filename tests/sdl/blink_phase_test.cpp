// The blink counters of a 70 Hz screen: the cursor changes every 8 frames,
// blinking text every 16, frame k beginning at k / 70 s; no drift over hours.
#include "platform/sdl/blink_phase.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vornellumbrik::platform {
namespace {

using std::chrono::nanoseconds;

// The start of frame k in whole nanoseconds, rounded up: ceil(k * 10^9 / 70).
constexpr std::int64_t frameStart(std::int64_t k) {
  return (k * 1'000'000'000 + 69) / 70;
}

struct PhaseCase {
  std::int64_t nanoseconds;
  bool textShown;
  bool cursorShown;
};

TEST(BlinkPhase, FollowsTheFrameCounters) {
  const PhaseCase cases[] = {
      {0, true, true},
      {frameStart(8) - 1, true, true},  // 114285714 ns: still frame 7
      {frameStart(8), true, false},
      {frameStart(16) - 1, true, false},
      {frameStart(16), false, true},  // 228571429 ns
      {frameStart(24), false, false},
      {frameStart(32) - 1, false, false},
      {frameStart(32), true, true},  // a whole cycle: 457142858 ns, about 0.46 s
      {frameStart(40), true, false},
      // An hour is 252000 frames, a whole number of cycles.
      {3'600'000'000'000 - 1, false, false},
      {3'600'000'000'000, true, true},
      // 10^18 ns (31 years) is 7 * 10^10 frames, still whole cycles.
      {1'000'000'000'000'000'000 - 1, false, false},
      {1'000'000'000'000'000'000, true, true},
  };
  for (const PhaseCase& c : cases) {
    EXPECT_EQ(blinkPhaseAt(nanoseconds(c.nanoseconds)),
              (BlinkPhase{.textShown = c.textShown, .cursorShown = c.cursorShown}))
        << c.nanoseconds << " ns";
  }
}

TEST(BlinkPhase, TheNextChangeIsTheNextMultipleOfEightFrames) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {0, frameStart(8)},
      {frameStart(8) - 1, frameStart(8)},
      {frameStart(8), frameStart(16)},
      {frameStart(31), frameStart(32)},
      {3'600'000'000'000 - 1, 3'600'000'000'000},
      {3'600'000'000'000, 3'600'000'000'000 + frameStart(8)},
  };
  for (const auto& [from, next] : cases) {
    EXPECT_EQ(nextBlinkChange(nanoseconds(from)), nanoseconds(next)) << from << " ns";
  }
}

TEST(BlinkPhase, NothingChangesBeforeTheNextChangeAndSomethingChangesAtIt) {
  for (std::int64_t t = 0; t < 2'000'000'000; t += 7'777'777) {
    const nanoseconds now(t);
    const nanoseconds next = nextBlinkChange(now);
    ASSERT_GT(next, now);
    EXPECT_EQ(blinkPhaseAt(next - nanoseconds(1)), blinkPhaseAt(now)) << t;
    EXPECT_NE(blinkPhaseAt(next), blinkPhaseAt(now)) << t;
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
