// The arithmetic conventions of the dialogue on both paths: working precision
// until the store, the fatal conditions with their error numbers, the power
// operation, the rounding to a whole number and the start-up settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>

#include "numeric/arithmetic.h"
#include "numeric/bit_cast.h"
#include "numeric/program_stop.h"

namespace vornellumbrik {
namespace {

// Switches the arithmetic path for the rest of a test's scope.
using PathGuard = ArithmeticInUse;

// The result also becomes part of a test's name, where GoogleTest takes only letters, digits and
// underscores.
std::string pathName(ArithmeticPath path) {
  return path == ArithmeticPath::hardware ? "x87" : "software";
}

// What a calculation ends in: a stored value (compared by its bits, so that
// -0 and +0 differ), a whole number, an ordering, or a fatal error.
struct Outcome {
  enum class Kind { stored, whole, ordering, fatal } kind;
  // Wide enough for all 32 bits of a single as a non-negative number: -0 is held as 0x80000000,
  // not as a negative value.
  std::int64_t value;

  static Outcome stored(float v) {
    return {Kind::stored, vornellumbrik::bitCast<std::uint32_t>(v)};
  }
  // Whole numbers come from roundToInteger, where the cases expect ties to go to the even
  // neighbour and the result to fit 16 signed bits: 2.5 gives 2 and 3.5 gives 4; -32768.5 gives
  // -32768, still in range, while 32767.5 would give 32768 and is an overflow.
  static Outcome whole(int v) { return {Kind::whole, v}; }
  static Outcome ordering(Ordering v) { return {Kind::ordering, static_cast<int>(v)}; }
  static Outcome fatal(int error) { return {Kind::fatal, error}; }
  // Kind and value must both match, so a whole 0 is not equal to an ordering 0 or to a stored +0.
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    switch (o.kind) {
      case Kind::stored:
        return out << "stored "
                   << vornellumbrik::bitCast<float>(static_cast<std::uint32_t>(o.value))
                   << " (bits 0x" << std::hex << o.value << std::dec << ")";
      case Kind::whole:
        return out << "whole " << o.value;
      case Kind::ordering:
        return out << "ordering " << o.value;
      case Kind::fatal:
        return out << "fatal error " << o.value;
    }
    return out;
  }
};

// Turns a fatal stop into a value that can be compared like a result, so a case can expect an
// error number. A stop of another kind fails the test but still returns its error; an exception of
// another type passes through.
template <typename F>
Outcome outcomeOf(F calculation) {
  try {
    return calculation();
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.reason.kind, StopKind::fatalError);
    return Outcome::fatal(stop.reason.error);
  }
}

struct EdgeCase {
  const char* name;
  // A plain function pointer, so the table's lambdas must capture nothing. The calculation runs
  // when it is called, under the path then in use, and not while the table is built.
  Outcome (*run)();
  Outcome expected;
};

Outcome store(Working w) {
  return Outcome::stored(storeSingle(w));
}

// The range cases turn on where the store falls. 3E38 * 3E38 is 9E76, far above the largest single
// of about 3.4E38, yet it passes because the division brings it back before the store; 1E20 * 1E20
// is stored as it is and overflows. Downwards there is no error: 1E-40 becomes a subnormal, and
// 1E-60, below the smallest subnormal of about 1.4E-45, becomes a zero with its sign kept.
const EdgeCase kEdgeCases[] = {
    // Three working roundings and one to single; single at every step gives 824.
    {"40 / 1.2 * 24 * 1.03", [] { return store(Working(40.0F) / 1.2F * 24.0F * 1.03F); },
     Outcome::stored(823.99994F)},
    {"50 / 4 * 12 * 1.03", [] { return store(Working(50.0F) / 4.0F * 12.0F * 1.03F); },
     Outcome::stored(154.5F)},
    {"beyond single only while working", [] { return store(Working(3E38F) * 3E38F / 3E38F); },
     Outcome::stored(3E38F)},
    {"1E+20 * 1E+20 stored", [] { return store(Working(1E20F) * 1E20F); },
     Outcome::fatal(kOverflow)},
    {"largest single stored", [] { return store(Working(3.4028235E38F) * 1.0F); },
     Outcome::stored(3.4028235E38F)},
    {"1E-20 * 1E-20 stored is subnormal", [] { return store(Working(1E-20F) * 1E-20F); },
     Outcome::stored(vornellumbrik::bitCast<float>(0x000116C2U))},
    {"1E-30 * 1E-30 stored is zero", [] { return store(Working(1E-30F) * 1E-30F); },
     Outcome::stored(0.0F)},
    {"-1E-30 * 1E-30 stored keeps its sign", [] { return store(Working(-1E-30F) * 1E-30F); },
     Outcome::stored(-0.0F)},
    {"1 / 0", [] { return store(Working(1.0F) / 0.0F); }, Outcome::fatal(kDivisionByZero)},
    {"-1 / -0", [] { return store(Working(-1.0F) / -0.0F); }, Outcome::fatal(kDivisionByZero)},
    {"0 / 0 is invalid, not a division by zero", [] { return store(Working(0.0F) / 0.0F); },
     Outcome::fatal(kOverflow)},
    {"0 / 5", [] { return store(Working(0.0F) / 5.0F); }, Outcome::stored(0.0F)},
    {"x - x is +0", [] { return store(Working(-3.0F) - -3.0F); }, Outcome::stored(0.0F)},

    {"power(4, 0.5)", [] { return store(power(4.0F, 0.5F)); }, Outcome::stored(2.0F)},
    {"power(1, 0.5)", [] { return store(power(1.0F, 0.5F)); }, Outcome::stored(1.0F)},
    {"power(0, 0.5)", [] { return store(power(0.0F, 0.5F)); }, Outcome::stored(0.0F)},
    {"power(-0, 0.5) is +0", [] { return store(power(-0.0F, 0.5F)); }, Outcome::stored(0.0F)},
    {"power(-4, 0.5)", [] { return store(power(-4.0F, 0.5F)); },
     Outcome::fatal(kIllegalFunctionCall)},
    {"power(12 / 220 stored, 0.5) * 0.72",
     [] { return store(power(storeSingle(Working(12.0F) / 220.0F), 0.5F) * 0.72F); },
     Outcome::stored(0.16815577F)},
    {"power of the largest single", [] { return store(power(3.4028235E38F, 0.5F)); },
     Outcome::stored(1.8446743E19F)},
    {"power of the smallest subnormal",
     [] { return store(power(vornellumbrik::bitCast<float>(1U), 0.5F)); },
     Outcome::stored(vornellumbrik::bitCast<float>(0x1A3504F3U))},

    {"compare(-0, +0)", [] { return Outcome::ordering(compareNumbers(-0.0F, 0.0F)); },
     Outcome::ordering(Ordering::equal)},
    {"compare(-1, 0)", [] { return Outcome::ordering(compareNumbers(-1.0F, 0.0F)); },
     Outcome::ordering(Ordering::less)},
    {"compare works on working values",
     [] {
       // The pattern 0x33000001 is just over 2^-25, less than half the step of 2^-23 from 1 to the
       // next single. Rounded to single the sum would be 1 and compare equal; only the working
       // value is greater.
       return Outcome::ordering(
           compareNumbers(Working(1.0F) + vornellumbrik::bitCast<float>(0x33000001U), 1.0F));
     },
     Outcome::ordering(Ordering::greater)},

    {"roundToInteger(1990)", [] { return Outcome::whole(roundToInteger(1990.0F)); },
     Outcome::whole(1990)},
    {"roundToInteger(2.5)", [] { return Outcome::whole(roundToInteger(2.5F)); }, Outcome::whole(2)},
    {"roundToInteger(3.5)", [] { return Outcome::whole(roundToInteger(3.5F)); }, Outcome::whole(4)},
    {"roundToInteger(-2.5)", [] { return Outcome::whole(roundToInteger(-2.5F)); },
     Outcome::whole(-2)},
    {"roundToInteger(-32768.5)", [] { return Outcome::whole(roundToInteger(-32768.5F)); },
     Outcome::whole(-32768)},
    {"roundToInteger(32767.5)", [] { return Outcome::whole(roundToInteger(32767.5F)); },
     Outcome::fatal(kOverflow)},
    {"roundToInteger(-32769)", [] { return Outcome::whole(roundToInteger(-32769.0F)); },
     Outcome::fatal(kOverflow)},
};

class ArithmeticOnBothPaths : public ::testing::TestWithParam<ArithmeticPath> {
 protected:
  // A skip in SetUp keeps the test body from running, so the guard there never asks for a hardware
  // path the CPU lacks.
  void SetUp() override {
    if (GetParam() == ArithmeticPath::hardware && hardwareExtendedOps() == nullptr) {
      GTEST_SKIP() << "no x87 unit on this CPU";
    }
  }
};

TEST_P(ArithmeticOnBothPaths, EdgeCases) {
  // The guard needs a name: an unnamed one would be destroyed at the end of this statement, before
  // the cases run.
  const PathGuard guard(GetParam());
  for (const EdgeCase& c : kEdgeCases) {
    EXPECT_EQ(outcomeOf(c.run), c.expected) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ArithmeticOnBothPaths,
                         ::testing::Values(ArithmeticPath::hardware, ArithmeticPath::software),
                         [](const ::testing::TestParamInfo<ArithmeticPath>& path) {
                           return pathName(path.param);
                         });

// Positive finite singles from every binade, subnormals included; the full
// range of 2^31 - 2^23 values with VORNELLUMBRIK_EXHAUSTIVE_POWER set.
template <typename F>
void forSampleOfSingles(F check) {
  // Only the variable's presence counts, so an empty value also selects the full range. The loop
  // stops before 0x7F800000, the pattern of infinity.
  if (std::getenv("VORNELLUMBRIK_EXHAUSTIVE_POWER") != nullptr) {
    for (std::uint32_t bits = 1; bits < 0x7F800000U; ++bits)
      check(vornellumbrik::bitCast<float>(bits));
    return;
  }
  // The fixed seed gives the same sample on each call, so both paths are tested on the same values
  // and a failure can be repeated.
  std::mt19937 random(0x5EED0010);
  // Exponent field 0 covers the subnormals; 255 is left out because it holds the infinities and
  // NaNs.
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (int i = 0; i < 300; ++i) {
      std::uint32_t fraction = random() & 0x7FFFFFU;
      // The first three of each binade are its edges, which random draws would rarely hit: the
      // lowest fraction, the highest, and the one just above the lowest.
      if (i < 3) fraction = i == 0 ? 0 : i == 1 ? 0x7FFFFFU : 1;
      const std::uint32_t bits = (exponent << 23) | fraction;
      // Exponent 0 with fraction 0 is +0, which is not a positive value and is passed over.
      if (bits != 0) check(vornellumbrik::bitCast<float>(bits));
    }
  }
}

// A stored square root is the correctly rounded one: the square root of a
// single is never close enough to a halfway point between singles for the
// last bit of the working value to matter (a double square root rounded to
// single is correctly rounded, 53 >= 2 * 24 + 2).
TEST(Power, StoredSquareRootIsCorrectlyRoundedOnEveryPath) {
  for (const ArithmeticPath path : {ArithmeticPath::hardware, ArithmeticPath::software}) {
    // Goes on to the next path instead of skipping the test, so the software path is still checked
    // on a CPU without x87.
    if (path == ArithmeticPath::hardware && hardwareExtendedOps() == nullptr) continue;
    const PathGuard guard(path);
    int failures = 0;
    forSampleOfSingles([&](float x) {
      const auto expected = static_cast<float>(std::sqrt(static_cast<double>(x)));
      const float stored = storeSingle(power(x, 0.5F));
      // The count is reached only on a mismatch, and the first ten are reported. Without the limit
      // a broken path could write a message for every value of the full range.
      if (stored != expected && failures++ < 10) {
        ADD_FAILURE() << pathName(path) << ": power(" << std::hexfloat << x << ", 0.5) stored "
                      << stored << ", expected " << expected << std::defaultfloat;
      }
    });
  }
}

// The working results of power may differ in the last bit between the paths;
// what the dialogue stores from them may not, also after a further product.
TEST(Power, PathsStoreTheSameResults) {
  // Here the whole test is skipped, since it compares the two paths with each other and says
  // nothing with one alone.
  if (hardwareExtendedOps() == nullptr) GTEST_SKIP() << "no x87 unit on this CPU";
  int failures = 0;
  forSampleOfSingles([&](float x) {
    float stored[2];
    float scaled[2];
    for (const ArithmeticPath path : {ArithmeticPath::hardware, ArithmeticPath::software}) {
      const PathGuard guard(path);
      // Index 0 holds the x87 result and 1 the software one; the message below relies on this
      // order.
      const auto i = static_cast<std::size_t>(path == ArithmeticPath::software);
      stored[i] = storeSingle(power(x, 0.5F));
      // The product starts from the working result of power, not from stored[i]. Starting from the
      // stored single would drop the last-bit difference whose effect is being tested.
      scaled[i] = storeSingle(power(x, 0.5F) * 0.72F);
    }
    if ((stored[0] != stored[1] || scaled[0] != scaled[1]) && failures++ < 10) {
      ADD_FAILURE() << "power(" << std::hexfloat << x << ", 0.5): x87 " << stored[0] << " / "
                    << scaled[0] << ", software " << stored[1] << " / " << scaled[1]
                    << std::defaultfloat;
    }
  });
}

struct StartUpCase {
  const char* no87;  // the value of NO87, or nullptr when it is not set
  ArithmeticPath path;
  const char* echo;  // nullptr: nothing is written
};

// A value that is empty or all blanks selects software without an echo. Otherwise the echo loses
// its leading blanks but keeps the trailing ones, as the last case shows.
TEST(EstablishArithmetic, No87SelectsSoftwareAndEchoesItsValue) {
  const StartUpCase cases[] = {
      {nullptr, ArithmeticPath::hardware, nullptr},
      {"", ArithmeticPath::software, nullptr},
      {"   ", ArithmeticPath::software, nullptr},
      {"yes", ArithmeticPath::software, "yes"},
      {"  no coprocessor  ", ArithmeticPath::software, "no coprocessor  "},
  };
  for (const StartUpCase& c : cases) {
    const ArithmeticSettings settings = establishArithmetic(c.no87);
    const std::optional<std::string>& echo = settings.echo;
    // The unset case gets its own label because appending a null pointer to a string is undefined.
    const std::string label = c.no87 == nullptr ? "NO87 unset" : std::string("NO87=") + c.no87;
    // The table is written for a CPU with an x87 unit. Without one, the unset case is expected to
    // fall back to software, still with no echo.
    const ArithmeticPath expected =
        c.path == ArithmeticPath::hardware && hardwareExtendedOps() == nullptr
            ? ArithmeticPath::software
            : c.path;
    EXPECT_EQ(settings.path, expected) << label;
    if (c.echo == nullptr) {
      EXPECT_FALSE(echo.has_value()) << label;
    } else {
      EXPECT_EQ(echo, std::optional<std::string>(c.echo)) << label;
    }
  }
}

}  // namespace
}  // namespace vornellumbrik
