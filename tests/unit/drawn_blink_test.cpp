// The blink a program draws where the display cannot blink: a timer only while
// a cell blinks, the phase turning at each deadline, only the blinking cells
// (of the part shown) repainted, and a fresh start, shown, once none blinks.
#include "platform/pc/drawn_blink.h"

#include <chrono>
#include <set>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace vornellumbrik::platform {
namespace {

using Clock = DrawnBlink::Clock;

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
