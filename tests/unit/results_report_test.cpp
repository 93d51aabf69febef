// The results block: its lines byte for byte on a redirected output, and its
// rows and colours on the screen.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime.h"
#include "dialogue/results_report.h"
#include "dialogue/winding_design.h"
#include "platform/memory/memory_machine.h"
#include "unit/dialogue_transcript.h"

namespace vornellumbrik {
namespace {

using test::cp866;
using test::transcript;

// The results of the worked examples, worked out by the design formulas.
WindingDesign designFor(const DesignInputs& in, Windings windings) {
  platform::MemoryMachine machine;
  Runtime rt(machine.platform());
  WindingDesign d;
  computePower(rt, in, d, windings);
  if (windings == Windings::one) {
    computeSingle(rt, in, d);
  } else {
    computeDual(rt, in, d);
  }
  return d;
}

WindingDesign firstExample() {
  return designFor({.U1 = 220, .U2 = 12, .I2 = 1, .S = 4, .k = 50}, Windings::one);
}

WindingDesign twoWindingExample() {
  return designFor({.U1 = 220, .U2 = 12, .U3 = 6, .I2 = 2, .I3 = 0.5F, .S = 6, .k = 50},
                   Windings::two);
}

std::string printedRedirected(const WindingDesign& design, Windings windings) {
  platform::MemoryMachine machine(std::nullopt, false);
  Runtime rt(machine.platform());
  rt.start();
  printReport(rt, design, windings);
  return machine.streams.output();
}

TEST(ResultsReport, OneWindingLines) {
  EXPECT_EQ(printedRedirected(firstExample(), Windings::one), test::firstExampleResults());
}

TEST(ResultsReport, TwoWindingLines) {
  EXPECT_EQ(printedRedirected(twoWindingExample(), Windings::two), test::twoWindingResults());
}

// The minus sign takes the sign place right after the "=", and the blank
// after the number stays.
TEST(ResultsReport, NegativeTurnsTakeTheSignPlace) {
  WindingDesign d = firstExample();
  d.W1 = -2750;
  d.W2 = -154.5F;
  const std::string out = printedRedirected(d, Windings::one);
  EXPECT_NE(out.find(cp866("Число витков в первичной обмотке W1=-2750 \r\n")), std::string::npos);
  EXPECT_NE(out.find(cp866("Число витков во вторичной обмотке W2=-154.5 \r\n")), std::string::npos);
}

class ResultsReportScreen : public ::testing::Test {
 protected:
  // Prints the block from the top of a cleared screen, the colour in force
  // light blue as the core check leaves it.
  void print(const WindingDesign& design, Windings windings) {
    rt.start();
    rt.console.clearScreen();
    rt.console.setColor(9, 0);
    printReport(rt, design, windings);
  }

  // Every cell of the row in one attribute.
  ::testing::AssertionResult rowIs(int row, const std::string& utf8, std::uint8_t attribute) {
    std::string expected = cp866(utf8);
    expected.resize(80, ' ');
    if (machine.screen.rowText(row) != expected) {
      return ::testing::AssertionFailure()
             << "row " << row << " reads \"" << machine.screen.rowText(row) << '"';
    }
    for (int column = 1; column <= static_cast<int>(cp866(utf8).size()); ++column) {
      if (machine.screen.cell(row, column).attribute != attribute) {
        return ::testing::AssertionFailure()
               << "row " << row << " column " << column << " attribute "
               << int{machine.screen.cell(row, column).attribute};
      }
    }
    return ::testing::AssertionSuccess();
  }

  platform::MemoryMachine machine;
  Runtime rt{machine.platform()};
};

TEST_F(ResultsReportScreen, OneWindingRowsAndColours) {
  print(firstExample(), Windings::one);
  EXPECT_TRUE(rowIs(1, "*************************************************", 0x09));
  EXPECT_TRUE(rowIs(2, "Число витков в первичной обмотке W1= 2750 ", 0x05));
  EXPECT_TRUE(rowIs(3, "Сила тока в первичной обмотке I1= 5.454545E-02 A", 0x05));
  EXPECT_TRUE(rowIs(4, "Диаметр провода первичной обмотки D1= .1681558 мм^2", 0x05));
  EXPECT_TRUE(rowIs(5, "Число витков во вторичной обмотке W2= 154.5 ", 0x05));
  EXPECT_TRUE(rowIs(6, "Диаметр провода вторичной обмотки D2= .72 мм^2", 0x05));
  EXPECT_TRUE(rowIs(7, "**************************************************", 0x05));
  EXPECT_TRUE(rowIs(8, "", 0x07));
  EXPECT_EQ(rt.console.cursorRow(), 8);
  EXPECT_EQ(rt.console.cursorColumn(), 1);
  // Left for the closing prompt.
  EXPECT_EQ(rt.console.foreground(), 27);
}

TEST_F(ResultsReportScreen, TwoWindingRowsAndColours) {
  print(twoWindingExample(), Windings::two);
  EXPECT_TRUE(rowIs(1, "*************************************************", 0x09));
  EXPECT_TRUE(rowIs(6, "Диаметр провода вторичной обмотки №1 D2= 1.018234 мм^2", 0x05));
  EXPECT_TRUE(rowIs(8, "Диаметр провода вторичной обмотки №2 D3= .5091169 мм^2", 0x05));
  EXPECT_TRUE(rowIs(9, "**************************************************", 0x05));
  EXPECT_EQ(rt.console.cursorRow(), 10);
  // The closing prompt's own line sets its colour.
  EXPECT_EQ(rt.console.foreground(), 5);
}

// The longest number texts still leave every line on one 80-column row.
TEST_F(ResultsReportScreen, LongestNumbersFitOnOneRow) {
  WindingDesign d;
  d.I1 = -0.01234567F;
  d.W1 = -0.01234567F;
  d.W2 = -0.01234567F;
  d.W3 = -0.01234567F;
  d.D1 = -0.01234567F;
  d.D2 = -0.01234567F;
  d.D3 = -0.01234567F;
  print(d, Windings::two);
  EXPECT_TRUE(rowIs(6, "Диаметр провода вторичной обмотки №1 D2=-1.234567E-02 мм^2", 0x05));
  EXPECT_TRUE(rowIs(9, "**************************************************", 0x05));
  EXPECT_EQ(rt.console.cursorRow(), 10);
}

}  // namespace
}  // namespace vornellumbrik
