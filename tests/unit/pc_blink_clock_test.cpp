// The VGA's blink clock. Read by frames: the cursor changes every 8 frames,
// blinking text every 16, frame k beginning at k / 70 s; no drift over hours.
// Drawn where the display cannot blink: a timer only while a cell blinks, the
// phase turning at each deadline, only the blinking cells (of the part shown)
// repainted, and a fresh start, shown, once none blinks.
#include "platform/pc/blink_clock.h"

#include <chrono>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace vornellumbrik::platform {
namespace {

using Clock = DrawnBlink::Clock;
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

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The cells a turn repainted.
std::set<std::pair<int, int>> turn(DrawnBlink& blink, int rows, int columns,
                                   bool* turned = nullptr) {
  std::set<std::pair<int, int>> repainted;
  const bool t = blink.turn(rows, columns, [&](int r, int c) { repainted.insert({r, c}); });
  if (turned != nullptr) *turned = t;
  return repainted;
}

// The PC's rate: 16 frames shown and 16 hidden at 70 frames a second.
TEST(DrawnBlink, AWholeCycleTakesAbout046Seconds) {
  const double cycle = 2 * std::chrono::duration<double>(DrawnBlink::kInterval).count();
  EXPECT_NEAR(cycle, 32.0 / 70.0, 0.001);
}

TEST(DrawnBlink, ShowAllLeavesHiddenCellsShownAndRepaintsOnlyThem) {
  CellGrid cells(80, 25);
  cells.writeRun(2, 5, bytes("ab"), 0x8E);
  cells.writeRun(2, 7, bytes("c"), 0x0E);
  DrawnBlink blink(cells);
  blink.cellsChanged();
  std::set<std::pair<int, int>> repainted;
  const auto record = [&](int r, int c) { repainted.insert({r, c}); };
  EXPECT_FALSE(blink.showAll(25, 80, record)) << "shown already: nothing to do";
  EXPECT_TRUE(repainted.empty());
  turn(blink, 25, 80);
  ASSERT_TRUE(blink.hides(cells.at(2, 5)));
  EXPECT_TRUE(blink.showAll(25, 80, record));
  EXPECT_FALSE(blink.hides(cells.at(2, 5)));
  EXPECT_EQ(repainted, (std::set<std::pair<int, int>>{{2, 5}, {2, 6}}));
}

TEST(DrawnBlink, NoTimerWhileNoCellBlinks) {
  CellGrid cells(80, 25);
  cells.writeRun(1, 1, bytes("plain"), 0x0E);
  DrawnBlink blink(cells);
  blink.cellsChanged();
  EXPECT_FALSE(blink.deadline());
  bool turned = true;
  EXPECT_TRUE(turn(blink, 25, 80, &turned).empty());
  EXPECT_FALSE(turned);
  EXPECT_FALSE(blink.hides(Cell{'x', 0x8E})) << "a turn without blinking cells changes nothing";
}

TEST(DrawnBlink, EachDeadlineTurnsTheBlinkingCellsAndRepaintsOnlyThem) {
  CellGrid cells(80, 25);
  cells.writeRun(2, 5, bytes("ab"), 0x8E);
  cells.writeRun(2, 7, bytes("c"), 0x0E);
  // Beyond a display of 20 rows and 60 columns: below it, and right of it.
  cells.writeRun(24, 10, bytes("y"), 0xCF);
  cells.writeRun(3, 70, bytes("z"), 0xCF);
  DrawnBlink blink(cells);
  blink.cellsChanged();

  const Clock::time_point before = Clock::now();
  const auto first = blink.deadline();
  ASSERT_TRUE(first);
  EXPECT_GE(*first, before + DrawnBlink::kInterval);
  EXPECT_EQ(blink.deadline(), first) << "the deadline stays until the turn";
  EXPECT_FALSE(blink.hides(cells.at(2, 5))) << "blinking cells are shown first";

  const std::set<std::pair<int, int>> expected{{2, 5}, {2, 6}};
  EXPECT_EQ(turn(blink, 20, 60), expected);
  EXPECT_TRUE(blink.hides(cells.at(2, 5)));
  EXPECT_FALSE(blink.hides(cells.at(2, 7))) << "a steady cell is never hidden";
  const auto second = blink.deadline();
  ASSERT_TRUE(second);
  EXPECT_GE(*second, *first + DrawnBlink::kInterval);

  EXPECT_EQ(turn(blink, 25, 80).size(), 4U) << "the whole grid where the display shows it all";
  EXPECT_FALSE(blink.hides(cells.at(2, 5)));
}

TEST(DrawnBlink, StartsOverShownOnceNoCellBlinks) {
  CellGrid cells(40, 25);
  cells.writeRun(1, 1, bytes("Z"), 0x8E);
  DrawnBlink blink(cells);
  blink.cellsChanged();
  const auto first = blink.deadline();
  ASSERT_TRUE(first);
  turn(blink, 25, 40);
  ASSERT_TRUE(blink.hides(cells.at(1, 1)));

  cells.writeRun(1, 1, bytes("W"), 0x0E);  // the last blinking cell goes
  blink.cellsChanged();
  cells.writeRun(3, 1, bytes("Y"), 0x8E);  // and a new one comes before the next wait
  blink.cellsChanged();
  EXPECT_FALSE(blink.hides(cells.at(3, 1)));
  const auto fresh = blink.deadline();
  ASSERT_TRUE(fresh);
  EXPECT_LT(*fresh, *first + DrawnBlink::kInterval) << "a fresh interval from now, not the old one";
}

TEST(DrawnBlink, ABlinkingCellLeftBehindKeepsThePhase) {
  CellGrid cells(40, 25);
  cells.writeRun(1, 1, bytes("ZZ"), 0x8E);
  DrawnBlink blink(cells);
  blink.cellsChanged();
  turn(blink, 25, 40);
  cells.writeRun(1, 1, bytes("W"), 0x0E);
  blink.cellsChanged();
  EXPECT_TRUE(blink.hides(cells.at(1, 2)));
}

}  // namespace
}  // namespace vornellumbrik::platform
