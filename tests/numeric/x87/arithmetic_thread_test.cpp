// A thread that starts with 53-bit precision in its x87 control word (what
// Windows gives a new thread) computes in the working precision once it is
// prepared, by the function itself or by installing its arithmetic path.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>

#include "../extended_test_support.h"
#include "numeric/extended.h"

namespace vornellumbrik {
namespace {

using test::bits;
using test::hex;

std::uint16_t controlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void loadControlWord(std::uint16_t word) {
  asm volatile("fldcw %0" : : "m"(word));
}

constexpr std::uint16_t kFiftyThreeBits = 0x027F;  // every exception masked, 53-bit precision
constexpr std::uint16_t kWorkingControl = 0x037F;  // the same with 64-bit precision

// 1 + 2^-60 keeps its last bit with 64 bits and rounds to 1 with 53; so does
// (1 + 2^-31)^2 = 1 + 2^-30 + 2^-62.
struct Computation {
  const char* name;
  ExtendedOperation ExtendedOps::*operation;
  Extended a;
  Extended b;
};
const Computation kComputations[] = {
    {"1 + 2^-60", &ExtendedOps::add, bits(0x3FFF, 0x8000000000000000U),
     bits(0x3FFF - 60, 0x8000000000000000U)},
    {"(1 + 2^-31)^2", &ExtendedOps::multiply, bits(0x3FFF, 0x8000000100000000U),
     bits(0x3FFF, 0x8000000100000000U)},
};

struct Outcome {
  Extended result;
  ExtendedFlags flags = 0;
};

Outcome compute(const ExtendedOps& ops, const Computation& c) {
  Outcome outcome;
  outcome.result = resultOf(ops.*c.operation, c.a, c.b, outcome.flags);
  return outcome;
}

// Prepares the thread one way, then computes (`then`) while that holds.
struct Preparation {
  const char* name;
  void (*prepare)(const std::function<void()>& then);
};

TEST(ArithmeticThread, APreparedThreadComputesWithSixtyFourBits) {
  const ExtendedOps* x87 = hardwareExtendedOps();
  ASSERT_NE(x87, nullptr);
  const Preparation preparations[] = {
      {"prepareArithmeticThread",
       [](const std::function<void()>& then) {
         prepareArithmeticThread();
         then();
       }},
      // What a run installs on the thread that runs it.
      {"ArithmeticInUse",
       [](const std::function<void()>& then) {
         const ArithmeticInUse inUse(ArithmeticPath::hardware);
         then();
       }},
  };
  for (const Preparation& p : preparations) {
    for (const Computation& c : kComputations) {
      Outcome unprepared;
      Outcome prepared;
      std::uint16_t control = 0;
      std::thread([&] {
        loadControlWord(kFiftyThreeBits);
        unprepared = compute(*x87, c);
        p.prepare([&] {
          control = controlWord();
          prepared = compute(*x87, c);
        });
      }).join();
      const Outcome expected = compute(softwareExtendedOps(), c);
      const std::string label = std::string(p.name) + ", " + c.name;
      // The thread really started at 53 bits: the last bit was lost.
      EXPECT_NE(unprepared.result, expected.result) << label;
      EXPECT_EQ(control, kWorkingControl) << label;
      EXPECT_EQ(prepared.result, expected.result)
          << label << ": " << hex(prepared.result) << " against " << hex(expected.result);
      EXPECT_EQ(prepared.flags, expected.flags) << label;
    }
  }
}

}  // namespace
}  // namespace vornellumbrik
