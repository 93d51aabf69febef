// The working precision: the IEEE 754 double-extended format (64-bit
// significand with an explicit integer bit, 15-bit exponent, sign), with round
// to nearest, ties to even, and sticky exception flags. Two implementations sit
// behind one table of operations: the software one (extended_software.cpp), the
// only one on a CPU without an 80-bit unit and the one NO87 selects, and the
// x87 hardware one (extended_x87.cpp). They agree bit for bit.
#pragma once

#include <cassert>
#include <cstdint>

namespace vornellumbrik {

// One double-extended value in its raw form.
struct Extended {
  std::uint64_t significand = 0;   // bit 63 is the explicit integer bit
  std::uint16_t signExponent = 0;  // bit 15 the sign, bits 0-14 the biased exponent (bias 16383)

  constexpr bool negative() const { return (signExponent & 0x8000U) != 0; }
  constexpr int biasedExponent() const { return signExponent & 0x7FFF; }
  friend constexpr bool operator==(const Extended&, const Extended&) = default;  // bitwise
};

inline constexpr int kExtendedBias = 16383;

// a < b for positive normal values (sign clear, integer bit set), which their
// raw fields order as they stand: the exponent first, then the significand.
// Exact and without arithmetic, so it raises no flags.
constexpr bool magnitudeBelow(Extended a, Extended b) {
  assert(!a.negative() && !b.negative() && (a.significand >> 63) != 0 &&
         (b.significand >> 63) != 0);
  return a.signExponent != b.signExponent ? a.signExponent < b.signExponent
                                          : a.significand < b.significand;
}

// Sticky exception flags, in the bit positions of the x87 status word.
using ExtendedFlags = std::uint8_t;
inline constexpr ExtendedFlags kFlagInvalid = 0x01;
inline constexpr ExtendedFlags kFlagDivideByZero = 0x04;
inline constexpr ExtendedFlags kFlagOverflow = 0x08;
inline constexpr ExtendedFlags kFlagUnderflow = 0x10;
inline constexpr ExtendedFlags kFlagInexact = 0x20;

enum class Ordering : std::uint8_t { less, equal, greater, unordered };

// The operations of one implementation. Each rounds to nearest, ties to even,
// with a 64-bit significand, and ORs the exceptions it raises into `flags`;
// masked results are the IEEE defaults (infinities, the default NaN, ...).
struct ExtendedOps {
  // The four operations put their result in `result`, which may be one of
  // the operands. Through memory because the x87 unit loads its operands from
  // there and stores its result there: handing an 80-bit value over in
  // registers costs more than the operation itself.
  void (*add)(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags);
  void (*subtract)(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags);
  void (*multiply)(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags);
  void (*divide)(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags);
  // Exact comparison; -0 equals +0; a NaN operand is unordered and invalid.
  Ordering (*compare)(Extended a, Extended b, ExtendedFlags& flags);

  // Exact widenings.
  Extended (*fromSingle)(float value, ExtendedFlags& flags);
  Extended (*fromDouble)(double value, ExtendedFlags& flags);
  Extended (*fromInteger)(std::int64_t value);

  // Rounding narrowings (overflow, underflow and inexact as IEEE says).
  float (*toSingle)(Extended value, ExtendedFlags& flags);
  double (*toDouble)(Extended value, ExtendedFlags& flags);
  // To the nearest whole number, ties to even; out of range or NaN: invalid,
  // and the integer indefinite (the most negative value).
  std::int16_t (*toInteger16)(Extended value, ExtendedFlags& flags);
  std::int32_t (*toInteger32)(Extended value, ExtendedFlags& flags);

  // For the power operation: log2 x for finite x > 0, and 2^f - 1 for
  // |f| <= 1/2, each accurate to the working precision.
  Extended (*log2)(Extended x, ExtendedFlags& flags);
  Extended (*exp2Minus1)(Extended f, ExtendedFlags& flags);
  // x * 2^n, exact unless the result overflows or underflows.
  Extended (*scale)(Extended x, std::int32_t n, ExtendedFlags& flags);
};

// One of the four operations, and its result as a value for a caller that
// wants it so.
using ExtendedOperation = void (*)(const Extended& a, const Extended& b, Extended& result,
                                   ExtendedFlags& flags);
inline Extended resultOf(ExtendedOperation operation, const Extended& a, const Extended& b,
                         ExtendedFlags& flags) {
  Extended result;
  operation(a, b, result, flags);
  return result;
}

enum class ArithmeticPath : std::uint8_t { hardware, software };

const ExtendedOps& softwareExtendedOps();
// The x87 implementation; nullptr on a CPU without one.
const ExtendedOps* hardwareExtendedOps();

// Puts the calling thread's arithmetic unit in the state the hardware path
// computes in: on the x87, 64-bit precision, round to nearest, every exception
// masked. What a new thread starts with is not to be trusted (Windows starts
// its threads with 53-bit precision), so every ArithmeticInUse does it, and a
// thread that computes without one calls it before its first operation.
// Nothing to do without an x87.
void prepareArithmeticThread();

// The implementation of a path; hardware falls back to software where absent.
const ExtendedOps& extendedOpsFor(ArithmeticPath path);

// The operations this thread computes with: those of the innermost
// ArithmeticInUse alive on it, else the processor's own (the x87 where there
// is one). A run installs the choice its start-up made, for as long as it
// lasts; a test may install another.
const ExtendedOps& activeExtendedOps();
ArithmeticPath activeArithmeticPath();

// Makes one path this thread's arithmetic while it lives; the one before
// comes back at its end. They nest, and end in the reverse order. It prepares
// the thread's arithmetic unit (prepareArithmeticThread) first.
class ArithmeticInUse {
 public:
  explicit ArithmeticInUse(ArithmeticPath path);
  ~ArithmeticInUse();
  ArithmeticInUse(const ArithmeticInUse&) = delete;
  ArithmeticInUse& operator=(const ArithmeticInUse&) = delete;

  ArithmeticPath path() const;

 private:
  const ExtendedOps& ops_;
  const ExtendedOps* outer_;
};

}  // namespace vornellumbrik
