// The software working precision against the x87: the same results, bit for
// bit, and the same exception flags, on random operands drawn from every
// binade and every special class, with the halfway cases built on purpose.
// Each test draws a million operand pairs by default (a few seconds);
// VORNELLUMBRIK_DIFFERENTIAL_PAIRS sets another count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "extended_test_support.h"
#include "numeric/bit_cast.h"
#include "numeric/extended.h"

namespace vornellumbrik {
namespace {

using test::bits;
using test::canonical;
using test::flagText;
using test::hex;
using test::OperandSource;

long pairCount() {
  const char* text = std::getenv("VORNELLUMBRIK_DIFFERENTIAL_PAIRS");
  return text != nullptr ? std::strtol(text, nullptr, 10) : 1000000;
}

// Products that are exact ties: two odd factors whose product has 65 bits.
std::pair<Extended, Extended> tiedFactors(OperandSource& source) {
  for (;;) {
    const int bitsA = 2 + source.below(62);
    const int bitsB = 66 - bitsA;
    if (bitsB > 64) continue;
    const std::uint64_t a =
        ((source.word() >> (64 - bitsA)) | (std::uint64_t{1} << (bitsA - 1))) | 1U;
    const std::uint64_t b =
        ((source.word() >> (64 - bitsB)) | (std::uint64_t{1} << (bitsB - 1))) | 1U;
    const int exponentA = 1 + source.below(0x7FFE);
    // Keep the product near the range of a (and now and then near the bottom).
    const int exponentB = source.below(4) == 0 ? 16383 - exponentA + 1 - source.below(80)
                                               : 16383 - 30 + source.below(60);
    if (exponentB < 1 || exponentB > 0x7FFE) continue;
    return {bits(static_cast<std::uint16_t>(source.sign() | exponentA), a << (64 - bitsA)),
            bits(static_cast<std::uint16_t>(source.sign() | exponentB), b << (64 - bitsB))};
  }
}

// Values near the rounding boundaries of single and double precision: the
// bits below the last kept one at exactly half, just around it, all ones or
// none, in every binade of the narrow format, in and below its subnormal
// range (where fewer bits are kept) and at its overflow threshold.
Extended nearNarrowBoundary(OperandSource& source, int fractionBits, int bias) {
  const int narrowExponent =
      source.below(5) == 0 ? bias - source.below(4)
                           : source.below(2 * bias + fractionBits + 4) - bias - fractionBits - 2;
  const int subnormalShift = std::max(0, 1 - bias - narrowExponent);
  const int drop =
      std::min(64, 63 - fractionBits + subnormalShift);  // bits below the last kept one
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const std::uint64_t lowMask = drop == 64 ? ~std::uint64_t{0} : (half << 1) - 1;
  const std::uint64_t lows[] = {half, half - 1, half + 1, lowMask, 0};
  std::uint64_t significand = (source.word() & ~lowMask) | lows[source.below(5)];
  if (source.below(8) == 0) significand |= ~lowMask;  // every kept bit one: rounding up carries
  return bits(static_cast<std::uint16_t>(source.sign() | (16383 + narrowExponent)),
              significand | 0x8000000000000000U);
}

// Values near half-integers and near the ends of the 16- and 32-bit ranges.
Extended nearWholeBoundary(OperandSource& source) {
  const double centres[] = {0.5, 1.5, 2.5, 32767.5, 32768.5, 32766.5, 2147483647.5, 2147483648.5};
  ExtendedFlags ignored = 0;
  Extended x =
      softwareExtendedOps().fromDouble(centres[source.below(8)] + source.below(200) - 100, ignored);
  x.significand += static_cast<std::uint64_t>(source.below(5)) - 2;  // a few ulps around
  x.signExponent = static_cast<std::uint16_t>(x.signExponent | source.sign());
  return canonical(x);
}

struct Mismatch {
  std::string what;
  int count = 0;
  void report(const std::string& text) {
    if (count++ < 20) ADD_FAILURE() << what << ": " << text;
  }
};

template <typename T>
std::string show(T value) {
  if constexpr (std::is_same_v<T, Extended>) {
    return hex(value);
  } else if constexpr (std::is_same_v<T, Ordering>) {
    return std::to_string(static_cast<int>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    char text[40];
    if constexpr (sizeof(T) == 4) {
      std::snprintf(text, sizeof text, "%08X", vornellumbrik::bitCast<std::uint32_t>(value));
    } else {
      std::snprintf(text, sizeof text, "%016llX",
                    static_cast<unsigned long long>(vornellumbrik::bitCast<std::uint64_t>(value)));
    }
    return text;
  } else {
    return std::to_string(value);
  }
}

template <typename T>
bool same(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  } else {
    return a == b;
  }
}

class ExtendedDifferential : public ::testing::Test {
 protected:
  void SetUp() override {
    hardware_ = hardwareExtendedOps();
    if (hardware_ == nullptr) GTEST_SKIP() << "no x87 unit on this CPU";
  }

  // Runs one binary operation on both paths and compares result and flags;
  // both start from the flags `carried` (those of earlier operations).
  template <typename Op>
  void checkBinary(Mismatch& mismatch, Op op, Extended a, Extended b, ExtendedFlags carried = 0) {
    ExtendedFlags softFlags = carried;
    ExtendedFlags hardFlags = carried;
    const auto soft = op(software_, a, b, softFlags);
    const auto hard = op(*hardware_, a, b, hardFlags);
    if (!same(soft, hard) || softFlags != hardFlags) {
      mismatch.report(hex(a) + " , " + hex(b) +
                      (carried != 0 ? " after " + flagText(carried) : "") + " -> software " +
                      show(soft) + " " + flagText(softFlags) + ", x87 " + show(hard) + " " +
                      flagText(hardFlags));
    }
  }
  template <typename Op>
  void checkUnary(Mismatch& mismatch, Op op, Extended a, ExtendedFlags carried = 0) {
    checkBinary(
        mismatch,
        [&](const ExtendedOps& ops, Extended x, Extended, ExtendedFlags& f) {
          return op(ops, x, f);
        },
        a, Extended{}, carried);
  }

  const ExtendedOps& software_ = softwareExtendedOps();
  const ExtendedOps* hardware_ = nullptr;
};

// clang-format off
const auto kAdd = [](const ExtendedOps& ops, Extended a, Extended b, ExtendedFlags& f) { return resultOf(ops.add, a, b, f); };
const auto kSubtract = [](const ExtendedOps& ops, Extended a, Extended b, ExtendedFlags& f) { return resultOf(ops.subtract, a, b, f); };
const auto kMultiply = [](const ExtendedOps& ops, Extended a, Extended b, ExtendedFlags& f) { return resultOf(ops.multiply, a, b, f); };
const auto kDivide = [](const ExtendedOps& ops, Extended a, Extended b, ExtendedFlags& f) { return resultOf(ops.divide, a, b, f); };
const auto kCompare = [](const ExtendedOps& ops, Extended a, Extended b, ExtendedFlags& f) { return ops.compare(a, b, f); };
const auto kToSingle = [](const ExtendedOps& ops, Extended a, ExtendedFlags& f) { return ops.toSingle(a, f); };
const auto kToDouble = [](const ExtendedOps& ops, Extended a, ExtendedFlags& f) { return ops.toDouble(a, f); };
const auto kToInteger16 = [](const ExtendedOps& ops, Extended a, ExtendedFlags& f) { return ops.toInteger16(a, f); };
const auto kToInteger32 = [](const ExtendedOps& ops, Extended a, ExtendedFlags& f) { return ops.toInteger32(a, f); };
// clang-format on

TEST_F(ExtendedDifferential, FourOperationsAndComparison) {
  OperandSource source(0x5EED0001);
  Mismatch add{"add"}, subtract{"subtract"}, multiply{"multiply"}, divide{"divide"},
      compare{"compare"};
  const long pairs = pairCount();
  for (long i = 0; i < pairs; ++i) {
    const Extended a = source.any();
    const Extended b = source.partner(a);
    checkBinary(add, kAdd, a, b);
    checkBinary(subtract, kSubtract, a, b);
    checkBinary(multiply, kMultiply, a, b);
    checkBinary(divide, kDivide, a, b);
    checkBinary(divide, kDivide, b, a);
    checkBinary(compare, kCompare, a, b);
  }
}

// A chain of operations gathers its flags in one variable: each operation
// adds what it raises to what is there. Here the flags of earlier operations
// are any set, most with inexact (as in a chain of inexact products), and
// each x87 operation finds the status word as the one before left it.
TEST_F(ExtendedDifferential, FlagsCarriedFromEarlierOperations) {
  OperandSource source(0x5EED0006);
  Mismatch add{"add"}, subtract{"subtract"}, multiply{"multiply"}, divide{"divide"},
      compare{"compare"}, single{"toSingle"}, dbl{"toDouble"}, int32{"toInteger32"};
  constexpr ExtendedFlags kEveryFlag =
      kFlagInvalid | kFlagDivideByZero | kFlagOverflow | kFlagUnderflow | kFlagInexact;
  const long pairs = pairCount();
  for (long i = 0; i < pairs; ++i) {
    const Extended a = source.any();
    const Extended b = source.partner(a);
    const std::uint64_t draw = source.word();
    const auto carried =
        static_cast<ExtendedFlags>((draw & kEveryFlag) | ((draw >> 8) % 4 != 0 ? kFlagInexact : 0));
    checkBinary(add, kAdd, a, b, carried);
    checkBinary(subtract, kSubtract, a, b, carried);
    checkBinary(multiply, kMultiply, a, b, carried);
    checkBinary(divide, kDivide, a, b, carried);
    checkBinary(compare, kCompare, a, b, carried);
    checkUnary(single, kToSingle, a, carried);
    checkUnary(single, kToSingle, nearNarrowBoundary(source, 23, 127), carried);
    checkUnary(dbl, kToDouble, a, carried);
    checkUnary(dbl, kToDouble, nearNarrowBoundary(source, 52, 1023), carried);
    checkUnary(int32, kToInteger32, a, carried);
  }
}

// The result may take the place of an operand (y = y * c): on either path it
// is the result the operation gives into a place of its own, with the same
// flags, also where the x87 path runs an operation again to read its flags
// (results that are not normal, after flags that hold inexact).
TEST_F(ExtendedDifferential, TheResultMayTakeAnOperandsPlace) {
  OperandSource source(0x5EED0007);
  Mismatch mismatch{"result in an operand's place"};
  const std::pair<const char*, ExtendedOperation ExtendedOps::*> operations[] = {
      {"add", &ExtendedOps::add},
      {"subtract", &ExtendedOps::subtract},
      {"multiply", &ExtendedOps::multiply},
      {"divide", &ExtendedOps::divide},
  };
  const long pairs = pairCount() / 4;
  for (long i = 0; i < pairs; ++i) {
    const Extended a = source.any();
    const Extended b = source.partner(a);
    const ExtendedFlags carried = source.below(2) == 0 ? kFlagInexact : 0;
    for (const auto& [name, operation] : operations) {
      ExtendedFlags expectedFlags = carried;
      const Extended expected = resultOf(software_.*operation, a, b, expectedFlags);
      for (const ExtendedOps* ops : {&software_, hardware_}) {
        for (const bool intoFirst : {true, false}) {
          Extended x = a;
          Extended y = b;
          ExtendedFlags flags = carried;
          Extended& place = intoFirst ? x : y;
          (ops->*operation)(x, y, place, flags);
          if (place != expected || flags != expectedFlags) {
            mismatch.report(std::string(name) + (ops == hardware_ ? " x87 " : " software ") +
                            (intoFirst ? "into a: " : "into b: ") + hex(a) + " , " + hex(b) +
                            " -> " + hex(place) + " " + flagText(flags) + ", expected " +
                            hex(expected) + " " + flagText(expectedFlags));
          }
        }
      }
    }
  }
}

TEST_F(ExtendedDifferential, ExactTiesOfProductsAndQuotients) {
  OperandSource source(0x5EED0002);
  Mismatch multiply{"multiply tie"}, divide{"divide tie"};
  const long pairs = pairCount();
  for (long i = 0; i < pairs; ++i) {
    const auto [a, b] = tiedFactors(source);
    checkBinary(multiply, kMultiply, a, b);
    // The tie divided back by one factor gives the other; divided by a power
    // of two into the subnormal range it is a tie of the denormalization.
    ExtendedFlags flags = 0;
    const Extended product = resultOf(software_.multiply, a, b, flags);
    checkBinary(divide, kDivide, product, b);
    const int shift = product.biasedExponent() - 1 + source.below(70);
    if (shift > 0 && shift < 0x7FFE - 16383 + 16383) {
      const Extended power = bits(
          static_cast<std::uint16_t>(source.sign() | (16383 + (shift > 16000 ? 16000 : shift))),
          0x8000000000000000U);
      checkBinary(divide, kDivide, a, power);
      checkBinary(multiply, kMultiply, a, bits(power.signExponent ^ 0x0000U, power.significand));
    }
  }
}

// Results just below the smallest normal value of each format, some of which
// round up to it: tininess is judged after rounding, so those raise no
// underflow. (1 - 2k 2^-64)(1 + k 2^-63) = 1 - k^2 2^-126 lies within half
// an ulp below one for every k below 2^31.)
TEST_F(ExtendedDifferential, ResultsJustBelowTheSmallestNormal) {
  OperandSource source(0x5EED0005);
  Mismatch multiply{"multiply near the smallest normal"},
      single{"toSingle near the smallest normal"}, dbl{"toDouble near the smallest normal"};
  const long pairs = pairCount() / 4;
  for (long i = 0; i < pairs; ++i) {
    const std::uint64_t k = 1 + (source.word() >> (33 + source.below(31)));
    const int exponent = 1 + source.below(2);  // the second makes no tiny results
    const Extended a = bits(static_cast<std::uint16_t>(source.sign() | 0x3FFE),
                            0 - 2 * k - static_cast<std::uint64_t>(source.below(2)));
    const Extended b =
        bits(static_cast<std::uint16_t>(source.sign() | exponent), 0x8000000000000000U + k);
    checkBinary(multiply, kMultiply, a, b);
    checkBinary(multiply, kMultiply, b, a);
    const std::uint64_t singleLow = source.word() >> (25 + source.below(39));
    checkUnary(single, kToSingle,
               bits(static_cast<std::uint16_t>(source.sign() | (16383 - 127)),
                    0xFFFFFF8000000000U - static_cast<std::uint64_t>(source.below(2)) + singleLow));
    const std::uint64_t doubleLow = source.word() >> (54 + source.below(10));
    checkUnary(dbl, kToDouble,
               bits(static_cast<std::uint16_t>(source.sign() | (16383 - 1023)),
                    0xFFFFFFFFFFFFFC00U - static_cast<std::uint64_t>(source.below(2)) + doubleLow));
  }
}

TEST_F(ExtendedDifferential, NarrowingConversions) {
  OperandSource source(0x5EED0003);
  Mismatch single{"toSingle"}, dbl{"toDouble"}, int16{"toInteger16"}, int32{"toInteger32"};
  const long pairs = pairCount();
  for (long i = 0; i < pairs; ++i) {
    const Extended x = source.any();
    checkUnary(single, kToSingle, x);
    checkUnary(dbl, kToDouble, x);
    checkUnary(single, kToSingle, nearNarrowBoundary(source, 23, 127));
    checkUnary(dbl, kToDouble, nearNarrowBoundary(source, 52, 1023));
    const Extended whole = source.below(2) == 0 ? nearWholeBoundary(source) : x;
    checkUnary(int16, kToInteger16, whole);
    checkUnary(int32, kToInteger32, whole);
  }
}

TEST_F(ExtendedDifferential, WideningConversions) {
  OperandSource source(0x5EED0004);
  Mismatch single{"fromSingle"}, dbl{"fromDouble"}, integer{"fromInteger"};
  const long pairs = pairCount();
  for (long i = 0; i < pairs; ++i) {
    const std::uint64_t word = source.word();
    // Every exponent of the narrow formats is equally likely, the all-ones one included.
    const auto f =
        vornellumbrik::bitCast<float>(static_cast<std::uint32_t>(word >> (source.below(2) * 9)));
    const auto d = vornellumbrik::bitCast<double>(
        source.below(4) == 0 ? (word & 0x800FFFFFFFFFFFFFU) | 0x7FF0000000000000U : word);
    ExtendedFlags softFlags = 0;
    ExtendedFlags hardFlags = 0;
    Extended soft = software_.fromSingle(f, softFlags);
    Extended hard = hardware_->fromSingle(f, hardFlags);
    if (soft != hard || softFlags != hardFlags)
      single.report(show(f) + " -> " + hex(soft) + " / " + hex(hard));
    softFlags = hardFlags = 0;
    soft = software_.fromDouble(d, softFlags);
    hard = hardware_->fromDouble(d, hardFlags);
    if (soft != hard || softFlags != hardFlags)
      dbl.report(show(d) + " -> " + hex(soft) + " / " + hex(hard));
    const auto n = static_cast<std::int64_t>(word >> source.below(64));
    if (software_.fromInteger(n) != hardware_->fromInteger(n)) integer.report(std::to_string(n));
  }
}

}  // namespace
}  // namespace vornellumbrik
