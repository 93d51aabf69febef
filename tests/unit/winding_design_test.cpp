// The design formulas: the worked examples as stored and as printed, the
// roundings that decide a printed digit, the weak-core boundary, and the fatal
// conditions on the lines that raise them. Every case runs on both the
// hardware and the software working precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <string>

#include "console/runtime.h"
#include "dialogue/winding_design.h"
#include "numeric/bit_cast.h"
#include "numeric/extended.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik {
namespace {

// The stored value agrees with the seven significant digits printed for it:
// within half a unit of the seventh digit.
::testing::AssertionResult printsAs(float stored, double printed) {
  // The unit follows the size of the printed number: 2750 has floor(log10) 3, so the unit is 0.001
  // and the tolerance 0.0005; .1681558 gives 1e-7 and 5e-8. A printed 0 would make the unit 0 and
  // accept only an exact zero.
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(printed))) - 6);
  if (std::fabs(static_cast<double>(stored) - printed) <= unit / 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::setprecision(9) << stored << " does not print as " << printed;
}

// The parameter picks the arithmetic path, so each test body runs once per path, every time on a
// fresh machine and runtime.
class WindingDesignTest : public ::testing::TestWithParam<ArithmeticPath> {
 protected:
  // Declared before rt on purpose: members are built in this order and rt's initialiser calls
  // machine.platform(). Destruction runs the other way, so the machine outlives the runtime.
  platform::MemoryMachine machine;
  Runtime rt{machine.platform(), GetParam()};
};

// The expected values are double, so the printed decimals are not first rounded to single before
// printsAs measures the distance.
struct SingleCase {
  DesignInputs in;
  double P, Sreq, I1, W1, W2, D1, D2;
  bool weak;
};

// The first row by hand: P = 12 * 1, I1 = 12 / 220, W1 = 50 / 4 * 220 = 2750, D2 = 0.72 * sqrt(1).
// Its required section is 1.2 * sqrt(12) = 4.156922, more than the 4 given, hence weak; the second
// needs 8.313845 and has 10.
constexpr SingleCase kSingleCases[] = {
    {{.U1 = 220, .U2 = 12, .I2 = 1, .S = 4, .k = 50},
     12,
     4.156922,
     5.454545E-02,
     2750,
     154.5,
     .1681558,
     .72,
     true},
    {{.U1 = 220, .U2 = 24, .I2 = 2, .S = 10, .k = 45},
     48,
     8.313845,
     .2181818,
     990,
     111.24,
     .3363115,
     1.018234,
     false},
    {{.U1 = 127, .U2 = 6.3F, .I2 = 3, .S = 5, .k = 60},
     18.9,
     5.216896,
     .1488189,
     1524,
     77.868,
     .2777548,
     1.247077,
     true},
};

TEST_P(WindingDesignTest, OneWindingExamples) {
  for (const SingleCase& c : kSingleCases) {
    // The expected W1 differs in each row (2750, 990, 1524), so it tells in a failure message
    // which example was running.
    SCOPED_TRACE(c.W1);
    WindingDesign d;
    computePower(rt, c.in, d, Windings::one);
    computeCoreRequirement(rt, d, 18);
    computeSingle(rt, c.in, d);
    EXPECT_TRUE(printsAs(d.P, c.P));
    EXPECT_TRUE(printsAs(d.Sreq, c.Sreq));
    // The verdict depends on the section in c.in and on d.Sreq, so it can be asked only after
    // computeCoreRequirement has filled d.
    EXPECT_EQ(coreIsWeak(c.in, d), c.weak);
    EXPECT_TRUE(printsAs(d.I1, c.I1));
    EXPECT_TRUE(printsAs(d.W1, c.W1));
    EXPECT_TRUE(printsAs(d.W2, c.W2));
    EXPECT_TRUE(printsAs(d.D1, c.D1));
    EXPECT_TRUE(printsAs(d.D2, c.D2));
  }
}

// By hand: 12 * 2 + 6 * 0.5 = 27, and 1.2 * sqrt(27) = 6.235383 exceeds the section of 6, so the
// core is weak. The turns are 50 / 6 per volt, with a factor of 1.03 on both secondaries but not
// on the primary.
TEST_P(WindingDesignTest, TwoWindingExample) {
  const DesignInputs in{.U1 = 220, .U2 = 12, .U3 = 6, .I2 = 2, .I3 = 0.5F, .S = 6, .k = 50};
  WindingDesign d;
  computePower(rt, in, d, Windings::two);
  computeCoreRequirement(rt, d, 28);
  computeDual(rt, in, d);
  // Powers and secondary turns are compared exactly, since 24, 3, 27, 103 and 51.5 all have exact
  // single values; the others are held only to their printed digits.
  EXPECT_EQ(d.P1, 24.0F);
  EXPECT_EQ(d.P2, 3.0F);
  EXPECT_EQ(d.P, 27.0F);
  EXPECT_TRUE(printsAs(d.Sreq, 6.235383));
  EXPECT_TRUE(coreIsWeak(in, d));
  EXPECT_TRUE(printsAs(d.I1, .1227273));
  EXPECT_TRUE(printsAs(d.W1, 1833.333));
  EXPECT_EQ(d.W2, 103.0F);
  EXPECT_EQ(d.W3, 51.5F);
  EXPECT_TRUE(printsAs(d.D1, .2522337));
  EXPECT_TRUE(printsAs(d.D2, 1.018234));
  EXPECT_TRUE(printsAs(d.D3, .5091169));
}

// 50 / 4 * 12 * 1.03 is 154.4999957 in the working precision: only the
// rounding of the stored result makes it 154.5. Working in single precision
// throughout, or with the decimal 1.03, would not give these bits.
TEST_P(WindingDesignTest, StoredRoundingDecidesTheTurns) {
  const DesignInputs in{.U1 = 220, .U2 = 12, .I2 = 1, .S = 4, .k = 50};
  WindingDesign d;
  computePower(rt, in, d, Windings::one);
  computeSingle(rt, in, d);
  EXPECT_EQ(d.W2, 154.5F);
  EXPECT_EQ(d.W1, 2750.0F);
  EXPECT_EQ(d.D2, 0.72F);  // the square root of 1 is exact
  // Near 0.168 neighbouring singles lie about 1.5e-8 apart, so several of them would pass printsAs
  // with its 5e-8. Comparing the bits pins the one expected value.
  EXPECT_EQ(vornellumbrik::bitCast<std::uint32_t>(d.D1), 0x3E2C3107U) << d.D1;
}

// 40 / 1.2 * 24 * 1.03 with the single constants: 823.99994, not 824.
TEST_P(WindingDesignTest, ConstantsAreTheSingleValues) {
  const DesignInputs in{.U1 = 220, .U2 = 24, .I2 = 1, .S = 1.2F, .k = 40};
  WindingDesign d;
  computePower(rt, in, d, Windings::one);
  computeSingle(rt, in, d);
  // The tolerance here is 0.00005, half the distance from 823.9999 to 824, so a result rounded up
  // to 824 fails.
  EXPECT_TRUE(printsAs(d.W2, 823.9999));
  EXPECT_LT(d.W2, 824.0F);
}

// The inputs are chosen for a whole root: 8 * 2 = 16, and 1.2 * 4 = 4.8, which must equal the
// single nearest 4.8 exactly for the boundary to be tested at all.
TEST_P(WindingDesignTest, EqualSectionIsEnoughAndJustBelowIsWeak) {
  DesignInputs in{.U1 = 220, .U2 = 8, .I2 = 2, .S = 4.8F, .k = 50};
  WindingDesign d;
  computePower(rt, in, d, Windings::one);
  computeCoreRequirement(rt, d, 18);
  EXPECT_EQ(d.Sreq, 4.8F);
  EXPECT_FALSE(coreIsWeak(in, d));
  in.S = 4.79F;
  EXPECT_TRUE(coreIsWeak(in, d));
  // The next single below 4.8 is the smallest possible shortfall; it must already count as weak,
  // so the comparison can have no tolerance.
  in.S = std::nextafter(4.8F, 0.0F);
  EXPECT_TRUE(coreIsWeak(in, d));
}

// Negative values never come from the dialogue, which asks them again; the
// formulas still stop on the right line when given one.
TEST_P(WindingDesignTest, NegativeTurnsAreComputed) {
  // Only the section is negative. The power stays 12 and both currents positive, so no square root
  // fails and the sign just passes through the divisions: 50 / -4 * 220 = -2750.
  const DesignInputs in{.U1 = 220, .U2 = 12, .I2 = 1, .S = -4, .k = 50};
  WindingDesign d;
  computePower(rt, in, d, Windings::one);
  computeSingle(rt, in, d);
  EXPECT_EQ(d.W1, -2750.0F);
  EXPECT_EQ(d.W2, -154.5F);
}

// One input that must stop the run, with the error code and the program line expected. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct FatalCase {
  const char* name;
  DesignInputs in;
  Windings windings;
  std::uint8_t error;
  std::uint16_t line;
};

constexpr FatalCase kFatalCases[] = {
    // clang-format off
    {"PowerBeyondSingle", {.U1 = 220, .U2 = 1e20F, .I2 = 1e20F, .S = 4, .k = 50}, Windings::one,
     kOverflow, 90},
    {"FirstPowerBeyondSingle", {.U1 = 220, .U2 = 1e20F, .U3 = 1, .I2 = 1e20F, .I3 = 1, .S = 4, .k = 50},
     Windings::two, kOverflow, 400},
    {"SecondPowerBeyondSingle", {.U1 = 220, .U2 = 1, .U3 = 1e20F, .I2 = 1, .I3 = 1e20F, .S = 4, .k = 50},
     Windings::two, kOverflow, 410},
    {"PowerSumBeyondSingle", {.U1 = 220, .U2 = 3e19F, .U3 = 3e19F, .I2 = 1e19F, .I3 = 1e19F, .S = 4, .k = 50},
     Windings::two, kOverflow, 420},
    {"NegativePower", {.U1 = 220, .U2 = -12, .I2 = 1, .S = 4, .k = 50}, Windings::one,
     kIllegalFunctionCall, 18},
    {"NegativeTwoWindingPower", {.U1 = 220, .U2 = -12, .U3 = 1, .I2 = 1, .I3 = 1, .S = 4, .k = 50},
     Windings::two, kIllegalFunctionCall, 28},
    {"ZeroPrimaryVoltage", {.U1 = 0, .U2 = 12, .I2 = 1, .S = 4, .k = 50}, Windings::one,
     kDivisionByZero, 120},
    {"ZeroSection", {.U1 = 220, .U2 = 12, .I2 = 1, .S = 0, .k = 50}, Windings::one,
     kDivisionByZero, 130},
    {"ZeroOverZero", {.U1 = 220, .U2 = 12, .I2 = 1, .S = 0, .k = 0}, Windings::one, kOverflow, 130},
    {"NegativePrimaryCurrent", {.U1 = -220, .U2 = 12, .I2 = 1, .S = 4, .k = 50}, Windings::one,
     kIllegalFunctionCall, 150},
    {"NegativeCurrent", {.U1 = 220, .U2 = -12, .I2 = -1, .S = 4, .k = 50}, Windings::one,
     kIllegalFunctionCall, 160},
    {"TurnsBeyondSingle", {.U1 = 3e38F, .U2 = 1, .I2 = 1, .S = 1e-3F, .k = 1}, Windings::one,
     kOverflow, 130},
    {"NegativeTwoWindingPrimaryCurrent", {.U1 = -220, .U2 = 12, .U3 = 6, .I2 = 2, .I3 = 1, .S = 6, .k = 50},
     Windings::two, kIllegalFunctionCall, 490},
    {"NegativeFirstCurrent", {.U1 = 220, .U2 = -12, .U3 = 60, .I2 = -1, .I3 = 1, .S = 6, .k = 50},
     Windings::two, kIllegalFunctionCall, 500},
    {"NegativeSecondCurrent", {.U1 = 220, .U2 = 12, .U3 = -6, .I2 = 2, .I3 = -1, .S = 6, .k = 50},
     Windings::two, kIllegalFunctionCall, 510},
    // clang-format on
};

// The parameter is the case itself, and the runtime is built without naming an arithmetic path.
class WindingDesignFatal : public ::testing::TestWithParam<FatalCase> {};

// The steps run in a fixed order and the first failure leaves as a ProgramStop, so the later ones
// are not reached and the line checked is that of the first failure.
TEST_P(WindingDesignFatal, StopsOnTheLineThatFails) {
  const FatalCase& c = GetParam();
  platform::MemoryMachine machine;
  Runtime rt{machine.platform()};
  WindingDesign d;
  const std::uint16_t coreLine = c.windings == Windings::one ? 18 : 28;
  try {
    computePower(rt, c.in, d, c.windings);
    computeCoreRequirement(rt, d, coreLine);
    if (c.windings == Windings::one) {
      computeSingle(rt, c.in, d);
    } else {
      computeDual(rt, c.in, d);
    }
    // Reached only when all three steps return normally.
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.reason.kind, StopKind::fatalError);
    EXPECT_EQ(stop.reason.error, c.error);
    // The runtime is declared outside the try block, so it still exists here and can be asked for
    // the line it had reached.
    EXPECT_EQ(rt.keyWatcher.currentLine(), c.line);
  }
}

INSTANTIATE_TEST_SUITE_P(Formulas, WindingDesignFatal, ::testing::ValuesIn(kFatalCases),
                         [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(Paths, WindingDesignTest,
                         ::testing::Values(ArithmeticPath::hardware, ArithmeticPath::software),
                         [](const auto& test) {
                           return test.param == ArithmeticPath::hardware ? "Hardware" : "Software";
                         });

}  // namespace
}  // namespace vornellumbrik
