// The software working precision on fixed operands: results and flags as bit
// patterns. The rows were recorded from the x87 and are checked against it
// again wherever there is one; on every other CPU they prove that the software
// path gives the x87's answers there too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "extended_test_support.h"
#include "numeric/bit_cast.h"
#include "numeric/extended.h"
#include "numeric/softfloat_internals.h"

namespace vornellumbrik {
namespace {

using test::flagText;
using test::hex;

// Feeds operands through a set of operations, software or x87, and compares the outcome with
// stored bit patterns, with a stored hash or with independently computed values. apply turns an Op
// into a call and packs whatever comes back into an Extended, which lets one row type and one hash
// loop serve operations of different signatures. The row tests and the digest both go through it
// with cleared flags, so the flags compared belong to a single operation. Changing how apply packs
// a result therefore invalidates rows and digest together. The constant and accuracy tests bypass
// it and work from a series sum and the long double library.
enum class Op {
  // clang-format off
  add, subtract, multiply, divide, compare, fromSingle, fromDouble, fromInteger,
  // The numeric values of the enumerators are neither hashed nor stored, so their order is free. A
  // new one needs a case in apply, and a decision in flagsAreContract on whether its flags must
  // match the x87's.
  toSingle, toDouble, toInteger16, toInteger32, log2, exp2Minus1, scale
  // clang-format on
};

// Runs one operation; narrow, integer and ordering results come back in the
// significand, and the operands of the widenings and the scale count are
// taken from the significands of a and b.
Extended apply(const ExtendedOps& ops, Op op, Extended a, Extended b, ExtendedFlags& flags) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out
  // an Op that was added without a call here. The empty value after the switch is reached only if
  // no case matches.
  switch (op) {
    // clang-format off
    case Op::add: return resultOf(ops.add, a, b, flags);
    case Op::subtract: return resultOf(ops.subtract, a, b, flags);
    case Op::multiply: return resultOf(ops.multiply, a, b, flags);
    case Op::divide: return resultOf(ops.divide, a, b, flags);
    // The ordering is stored as its number. The rows fix the numbering: -2 against -1 gives 0 for
    // less, -0 against +0 gives 1 for equal, 2 stands for greater and 3 for unordered. Renumbering
    // Ordering would break those rows and the digest.
    case Op::compare: return Extended{static_cast<std::uint64_t>(ops.compare(a, b, flags)), 0};
    case Op::fromSingle:
      // The low 32 bits of the significand are the bit pattern of the single, not its value:
      // 0x3F8CCCCD is 1.1f. Writing patterns lets a row name a particular NaN or subnormal
      // exactly.
      return ops.fromSingle(vornellumbrik::bitCast<float>(static_cast<std::uint32_t>(a.significand)), flags);
    case Op::fromDouble: return ops.fromDouble(vornellumbrik::bitCast<double>(a.significand), flags);
    // This operation takes no flags, so the caller's cleared flags stay 0 and the rows expect
    // 0x00. The significand is read as two's complement: 0xFFFFFFFFFFFFFFF9 is -7.
    case Op::fromInteger: return ops.fromInteger(static_cast<std::int64_t>(a.significand));
    case Op::toSingle: return Extended{vornellumbrik::bitCast<std::uint32_t>(ops.toSingle(a, flags)), 0};
    case Op::toDouble: return Extended{vornellumbrik::bitCast<std::uint64_t>(ops.toDouble(a, flags)), 0};
    // The cast to the unsigned type of the same width comes before the widening to 64 bits and
    // prevents sign extension. -3.5 rounds to -4, which is stored as 0xFFFC; without the cast it
    // would be 0xFFFFFFFFFFFFFFFC and miss its row. The 32-bit case below depends on the same
    // step.
    case Op::toInteger16: return Extended{static_cast<std::uint16_t>(ops.toInteger16(a, flags)), 0};
    case Op::toInteger32: return Extended{static_cast<std::uint32_t>(ops.toInteger32(a, flags)), 0};
    case Op::log2: return ops.log2(a, flags);
    case Op::exp2Minus1: return ops.exp2Minus1(a, flags);
    // The count is the low 32 bits of b read as signed, so 0xFFFFC001 means -16383. That row
    // scales 1.5 to 1.5 * 2^-16383, which is 0.75 of the smallest normal value 2^-16382 and is
    // therefore held as significand 0x6000000000000000 with exponent field 0.
    case Op::scale: return ops.scale(a, static_cast<std::int32_t>(b.significand), flags);
      // clang-format on
  }
  return {};
}

// The helpers of the power operation promise results, not flags: the x87
// raises inexact even for an exact log2.
bool flagsAreContract(Op op) {
  // Only the comparison with the x87 asks this. The software test compares flags on every row, so
  // the flags recorded for these three operations bind the software path alone: log2 8 must leave
  // 0x00 there, whatever the x87 raises.
  return op != Op::log2 && op != Op::exp2Minus1 && op != Op::scale;
}

// Operands are written as significand first, then sign and biased exponent in one 16-bit word,
// with the sign in bit 15. The integer bit of the significand is explicit: 1 is
// {0x8000000000000000, 0x3FFF} and 3 is {0xC000000000000000, 0x4000}.
struct Row {
  Op op;
  Extended a;
  // Zero where the operation takes one operand; for scale it holds the count.
  Extended b;
  // Held in the packed form that apply returns, so for a narrowing, integer or compare row the
  // exponent word is 0 and the significand carries the whole answer.
  Extended result;
  // The exact set expected, not a minimum: a flag too many fails as surely as one missing. The
  // rows show the bits: 0x01 invalid, 0x04 division by zero, 0x08 overflow, 0x10 underflow, 0x20
  // inexact. An overflow is also inexact, hence 0x28, and a tiny inexact result gives 0x30.
  ExtendedFlags flags;
  const char* what;
};

// Rows are independent and may stand in any order. To derive a tie for add, count exponents:
// 0x3FBF is 64 below 0x3FFF, so the second operand is 2^-64, half of the 2^-63 that separates 1
// from its neighbour. For toSingle the low 40 bits are dropped: 0x8000008000000000 keeps the even
// 0x800000 with exactly half left over and goes down, while 0x8000018000000000 keeps the odd
// 0x800001 and goes up to 0x800002. Subnormal results raise underflow only when they are inexact
// as well.
const Row kRows[] = {
    // clang-format off
    {Op::add, {0x8000000000000000U, 0x3FFF}, {0x8000000000000000U, 0x4000}, {0xC000000000000000U, 0x4000}, 0x00, "1 + 2"},
    {Op::add, {0x8000000000000000U, 0x3FFF}, {0x8000000000000000U, 0x3FBF}, {0x8000000000000000U, 0x3FFF}, 0x20, "1 + half an ulp: tie to even stays at 1"},
    {Op::add, {0x8000000000000001U, 0x3FFF}, {0x8000000000000000U, 0x3FBF}, {0x8000000000000002U, 0x3FFF}, 0x20, "odd + half an ulp: tie up to even"},
    {Op::add, {0x8000000000000000U, 0x3FFF}, {0x8000000000000001U, 0x3FBF}, {0x8000000000000001U, 0x3FFF}, 0x20, "1 + just over half an ulp"},
    {Op::add, {0x8000000000000000U, 0x3FFF}, {0xFFFFFFFFFFFFFFFFU, 0x3FBE}, {0x8000000000000000U, 0x3FFF}, 0x20, "1 + just under half an ulp"},
    {Op::add, {0xFFFFFFFFFFFFFFFFU, 0x7FFE}, {0xFFFFFFFFFFFFFFFFU, 0x7FFE}, {0x8000000000000000U, 0x7FFF}, 0x28, "overflow to infinity"},
    {Op::add, {0x7FFFFFFFFFFFFFFFU, 0x0000}, {0x0000000000000001U, 0x0000}, {0x8000000000000000U, 0x0001}, 0x00, "subnormals add up to the smallest normal"},
    {Op::add, {0x0000000000000000U, 0x0000}, {0x0000000000000000U, 0x8000}, {0x0000000000000000U, 0x0000}, 0x00, "+0 + -0"},
    {Op::add, {0x0000000000000000U, 0x8000}, {0x0000000000000000U, 0x8000}, {0x0000000000000000U, 0x8000}, 0x00, "-0 + -0"},
    {Op::add, {0x8000000000000000U, 0x7FFF}, {0x8000000000000000U, 0xFFFF}, {0xC000000000000000U, 0xFFFF}, 0x01, "inf - inf is invalid"},
    {Op::add, {0xC000000000001234U, 0x7FFF}, {0xC000000000005678U, 0xFFFF}, {0xC000000000005678U, 0xFFFF}, 0x00, "two quiet NaNs: the larger significand"},
    {Op::add, {0x8000000000009999U, 0x7FFF}, {0xC000000000001234U, 0x7FFF}, {0xC000000000001234U, 0x7FFF}, 0x01, "signalling and quiet NaN: the quiet one"},
    {Op::add, {0x8000000000009999U, 0x7FFF}, {0x8000000000000000U, 0x3FFF}, {0xC000000000009999U, 0x7FFF}, 0x01, "a signalling NaN is quieted"},
    {Op::add, {0xBFFFFFFFFFFFFFFFU, 0x7FFF}, {0xBFFFFFFFFFFFFFFFU, 0xFFFF}, {0xFFFFFFFFFFFFFFFFU, 0x7FFF}, 0x01, "two signalling NaNs, equal significands: the positive one"},
    {Op::subtract, {0xC000000000000000U, 0x4000}, {0xC000000000000000U, 0x4000}, {0x0000000000000000U, 0x0000}, 0x00, "x - x is +0"},
    {Op::subtract, {0x8000000000000000U, 0x3FFF}, {0xFFFFFFFFFFFFFFFFU, 0x3FFE}, {0x8000000000000000U, 0x3FBF}, 0x00, "cancellation"},
    {Op::subtract, {0x8000000000000000U, 0x3FFF}, {0x8000000000000001U, 0x3FBE}, {0xFFFFFFFFFFFFFFFFU, 0x3FFE}, 0x20, "1 - a quarter ulp and a bit"},
    {Op::subtract, {0x8000000000000000U, 0x0001}, {0x0000000000000001U, 0x0000}, {0x7FFFFFFFFFFFFFFFU, 0x0000}, 0x00, "into the subnormals, exact"},
    {Op::multiply, {0xA000000000000000U, 0x4002}, {0xCCCCCCCCCCCCCCCDU, 0x3FFB}, {0x8000000000000000U, 0x3FFF}, 0x20, "10 * 0.1"},
    {Op::multiply, {0xFFFFFFFFFFFFFFFEU, 0x3FFE}, {0x8000000000000001U, 0x0001}, {0x8000000000000000U, 0x0001}, 0x20, "rounds up to the smallest normal: not tiny"},
    {Op::multiply, {0xFFFFFFFFFFFFFFFEU, 0x3FFE}, {0x4000000000000001U, 0x0000}, {0x4000000000000000U, 0x0000}, 0x30, "subnormal, tiny and inexact"},
    {Op::multiply, {0x8000000000000000U, 0x0001}, {0x8000000000000000U, 0x3FFE}, {0x4000000000000000U, 0x0000}, 0x00, "exact subnormal: no underflow"},
    {Op::multiply, {0x0000000000000001U, 0x0000}, {0x8000000000000000U, 0x3FFE}, {0x0000000000000000U, 0x0000}, 0x30, "half the smallest subnormal: tie to zero"},
    {Op::multiply, {0x0000000000000003U, 0x0000}, {0x8000000000000000U, 0x3FFE}, {0x0000000000000002U, 0x0000}, 0x30, "1.5 subnormal ulps: tie to even 2"},
    {Op::multiply, {0xFFFFFFFFFFFFFFFFU, 0x7FFE}, {0x8000000000000000U, 0x4000}, {0x8000000000000000U, 0x7FFF}, 0x28, "overflow"},
    {Op::multiply, {0x8000000000000000U, 0x7FFF}, {0x0000000000000000U, 0x0000}, {0xC000000000000000U, 0xFFFF}, 0x01, "inf * 0 is invalid"},
    {Op::multiply, {0x0000000000000000U, 0x8000}, {0xC000000000000000U, 0x4000}, {0x0000000000000000U, 0x8000}, 0x00, "-0 * 3"},
    {Op::multiply, {0xC000000000000001U, 0x4000}, {0xAAAAAAAAAAAAAAABU, 0x3FFF}, {0x8000000000000001U, 0x4001}, 0x20, "inexact product"},
    {Op::divide, {0x8000000000000000U, 0x3FFF}, {0xC000000000000000U, 0x4000}, {0xAAAAAAAAAAAAAAABU, 0x3FFD}, 0x20, "1 / 3"},
    {Op::divide, {0x8000000000000000U, 0x4000}, {0xC000000000000000U, 0x4000}, {0xAAAAAAAAAAAAAAABU, 0x3FFE}, 0x20, "2 / 3"},
    {Op::divide, {0x8000000000000000U, 0x3FFF}, {0x0000000000000000U, 0x0000}, {0x8000000000000000U, 0x7FFF}, 0x04, "1 / 0"},
    {Op::divide, {0x0000000000000000U, 0x0000}, {0x0000000000000000U, 0x0000}, {0xC000000000000000U, 0xFFFF}, 0x01, "0 / 0"},
    {Op::divide, {0x8000000000000000U, 0xFFFF}, {0x0000000000000000U, 0x0000}, {0x8000000000000000U, 0xFFFF}, 0x00, "-inf / 0: no division by zero"},
    {Op::divide, {0x8000000000000000U, 0x3FFF}, {0x8000000000000000U, 0x7FFF}, {0x0000000000000000U, 0x0000}, 0x00, "1 / inf"},
    {Op::divide, {0x8000000000000000U, 0x0001}, {0x8000000000000000U, 0x4040}, {0x0000000000000000U, 0x0000}, 0x30, "down into the subnormals"},
    {Op::divide, {0xFFFFFFFFFFFFFFFFU, 0x7FFE}, {0x8000000000000000U, 0x3FFE}, {0x8000000000000000U, 0x7FFF}, 0x28, "overflow"},
    {Op::compare, {0x0000000000000000U, 0x8000}, {0x0000000000000000U, 0x0000}, {0x0000000000000001U, 0x0000}, 0x00, "-0 = +0"},
    {Op::compare, {0x0000000000000001U, 0x0000}, {0x0000000000000000U, 0x0000}, {0x0000000000000002U, 0x0000}, 0x00, "smallest subnormal > 0"},
    {Op::compare, {0x8000000000000000U, 0xC000}, {0x8000000000000000U, 0xBFFF}, {0x0000000000000000U, 0x0000}, 0x00, "-2 < -1"},
    {Op::compare, {0xC000000000001234U, 0x7FFF}, {0x8000000000000000U, 0x3FFF}, {0x0000000000000003U, 0x0000}, 0x01, "a quiet NaN is unordered and invalid"},
    {Op::fromSingle, {0x000000003F8CCCCDU, 0x0000}, {0x0000000000000000U, 0x0000}, {0x8CCCCD0000000000U, 0x3FFF}, 0x00, "1.1f"},
    {Op::fromSingle, {0x0000000000000001U, 0x0000}, {0x0000000000000000U, 0x0000}, {0x8000000000000000U, 0x3F6A}, 0x00, "smallest subnormal single"},
    {Op::fromSingle, {0x00000000FF800000U, 0x0000}, {0x0000000000000000U, 0x0000}, {0x8000000000000000U, 0xFFFF}, 0x00, "-inf"},
    {Op::fromSingle, {0x000000007F800123U, 0x0000}, {0x0000000000000000U, 0x0000}, {0xC001230000000000U, 0x7FFF}, 0x01, "signalling NaN"},
    {Op::fromSingle, {0x00000000FFC00001U, 0x0000}, {0x0000000000000000U, 0x0000}, {0xC000010000000000U, 0xFFFF}, 0x00, "quiet NaN"},
    {Op::fromDouble, {0x3FB999999999999AU, 0x0000}, {0x0000000000000000U, 0x0000}, {0xCCCCCCCCCCCCD000U, 0x3FFB}, 0x00, "0.1"},
    {Op::fromDouble, {0x000FFFFFFFFFFFFFU, 0x0000}, {0x0000000000000000U, 0x0000}, {0xFFFFFFFFFFFFF000U, 0x3C00}, 0x00, "largest subnormal double"},
    {Op::fromDouble, {0x8000000000000000U, 0x0000}, {0x0000000000000000U, 0x0000}, {0x0000000000000000U, 0x8000}, 0x00, "-0"},
    {Op::fromDouble, {0x7FF0000000000001U, 0x0000}, {0x0000000000000000U, 0x0000}, {0xC000000000000800U, 0x7FFF}, 0x01, "signalling NaN"},
    {Op::fromInteger, {0x8000000000000000U, 0x0000}, {0x0000000000000000U, 0x0000}, {0x8000000000000000U, 0xC03E}, 0x00, "most negative 64-bit integer"},
    {Op::fromInteger, {0x00000000000007C6U, 0x0000}, {0x0000000000000000U, 0x0000}, {0xF8C0000000000000U, 0x4009}, 0x00, "1990"},
    {Op::fromInteger, {0xFFFFFFFFFFFFFFF9U, 0x0000}, {0x0000000000000000U, 0x0000}, {0xE000000000000000U, 0xC001}, 0x00, "-7"},
    {Op::toSingle, {0xCCCCCCCCCCCCCCCDU, 0x3FFB}, {0x0000000000000000U, 0x0000}, {0x000000003DCCCCCDU, 0x0000}, 0x20, "0.1"},
    {Op::toSingle, {0x8000008000000000U, 0x3FFF}, {0x0000000000000000U, 0x0000}, {0x000000003F800000U, 0x0000}, 0x20, "tie to even, down"},
    {Op::toSingle, {0x8000018000000000U, 0x3FFF}, {0x0000000000000000U, 0x0000}, {0x000000003F800002U, 0x0000}, 0x20, "tie to even, up"},
    {Op::toSingle, {0xFFFFFF7FFFFFFFFFU, 0x407E}, {0x0000000000000000U, 0x0000}, {0x000000007F7FFFFFU, 0x0000}, 0x20, "just below the overflow threshold"},
    {Op::toSingle, {0xFFFFFF8000000000U, 0x407E}, {0x0000000000000000U, 0x0000}, {0x000000007F800000U, 0x0000}, 0x28, "overflows"},
    {Op::toSingle, {0xFFFFFF8000000000U, 0x3F80}, {0x0000000000000000U, 0x0000}, {0x0000000000800000U, 0x0000}, 0x20, "rounds up to the smallest normal: not tiny"},
    {Op::toSingle, {0xFFFFFF7FFFFFFFFFU, 0x3F80}, {0x0000000000000000U, 0x0000}, {0x0000000000800000U, 0x0000}, 0x30, "tiny, rounds to the smallest normal"},
    {Op::toSingle, {0x8000000000000000U, 0x3F6A}, {0x0000000000000000U, 0x0000}, {0x0000000000000001U, 0x0000}, 0x00, "the smallest subnormal, exact"},
    {Op::toSingle, {0x8000000000000001U, 0x3F6A}, {0x0000000000000000U, 0x0000}, {0x0000000000000001U, 0x0000}, 0x30, "just over the smallest subnormal"},
    {Op::toSingle, {0x8000000000000000U, 0x3F69}, {0x0000000000000000U, 0x0000}, {0x0000000000000000U, 0x0000}, 0x30, "half the smallest subnormal: tie to zero"},
    {Op::toSingle, {0x8000000000000001U, 0x3F69}, {0x0000000000000000U, 0x0000}, {0x0000000000000001U, 0x0000}, 0x30, "over half the smallest subnormal"},
    {Op::toSingle, {0x0000000000000001U, 0x0000}, {0x0000000000000000U, 0x0000}, {0x0000000000000000U, 0x0000}, 0x30, "far below: zero, underflow"},
    {Op::toSingle, {0xC000000000001234U, 0x7FFF}, {0x0000000000000000U, 0x0000}, {0x000000007FC00000U, 0x0000}, 0x00, "quiet NaN payload"},
    {Op::toSingle, {0x8000000000009999U, 0x7FFF}, {0x0000000000000000U, 0x0000}, {0x000000007FC00000U, 0x0000}, 0x01, "signalling NaN"},
    {Op::toDouble, {0xCCCCCCCCCCCCCCCDU, 0x3FFB}, {0x0000000000000000U, 0x0000}, {0x3FB999999999999AU, 0x0000}, 0x20, "0.1"},
    {Op::toDouble, {0xFFFFFFFFFFFFFC00U, 0x43FE}, {0x0000000000000000U, 0x0000}, {0x7FF0000000000000U, 0x0000}, 0x28, "overflows"},
    {Op::toDouble, {0x8000000000000000U, 0x3BCD}, {0x0000000000000000U, 0x0000}, {0x0000000000000001U, 0x0000}, 0x00, "smallest subnormal double"},
    {Op::toDouble, {0xFFFFFFFFFFFFFC00U, 0x3C00}, {0x0000000000000000U, 0x0000}, {0x0010000000000000U, 0x0000}, 0x20, "rounds up to the smallest normal: not tiny"},
    {Op::toInteger16, {0xA000000000000000U, 0x4000}, {0x0000000000000000U, 0x0000}, {0x0000000000000002U, 0x0000}, 0x20, "2.5"},
    {Op::toInteger16, {0xE000000000000000U, 0xC000}, {0x0000000000000000U, 0x0000}, {0x000000000000FFFCU, 0x0000}, 0x20, "-3.5"},
    {Op::toInteger16, {0xFFFECCCCCCCCCCCDU, 0x400D}, {0x0000000000000000U, 0x0000}, {0x0000000000007FFFU, 0x0000}, 0x20, "32767.4"},
    {Op::toInteger16, {0xFFFF000000000000U, 0x400D}, {0x0000000000000000U, 0x0000}, {0x0000000000008000U, 0x0000}, 0x01, "32767.5: out of range"},
    {Op::toInteger16, {0x8000800000000000U, 0xC00E}, {0x0000000000000000U, 0x0000}, {0x0000000000008000U, 0x0000}, 0x20, "-32768.5"},
    {Op::toInteger16, {0x800099999999999AU, 0xC00E}, {0x0000000000000000U, 0x0000}, {0x0000000000008000U, 0x0000}, 0x01, "-32768.6: out of range"},
    {Op::toInteger16, {0x999999999999999AU, 0x3FFD}, {0x0000000000000000U, 0x0000}, {0x0000000000000000U, 0x0000}, 0x20, "0.3"},
    {Op::toInteger16, {0xC000000000001234U, 0x7FFF}, {0x0000000000000000U, 0x0000}, {0x0000000000008000U, 0x0000}, 0x01, "NaN"},
    {Op::toInteger16, {0x8000000000000000U, 0xFFFF}, {0x0000000000000000U, 0x0000}, {0x0000000000008000U, 0x0000}, 0x01, "-inf"},
    {Op::toInteger32, {0xFFFFFFFF00000000U, 0x401D}, {0x0000000000000000U, 0x0000}, {0x0000000080000000U, 0x0000}, 0x01, "2^31 - 0.5: out of range"},
    {Op::toInteger32, {0x8000000000000000U, 0xC01E}, {0x0000000000000000U, 0x0000}, {0x0000000080000000U, 0x0000}, 0x00, "-2^31"},
    {Op::toInteger32, {0xC9F2C9CD04674EDFU, 0x4062}, {0x0000000000000000U, 0x0000}, {0x0000000080000000U, 0x0000}, 0x01, "far out of range"},
    {Op::toInteger32, {0x8000000000000000U, 0xBFFE}, {0x0000000000000000U, 0x0000}, {0x0000000000000000U, 0x0000}, 0x20, "-0.5"},
    {Op::log2, {0xC000000000000000U, 0x3FFE}, {0x0000000000000000U, 0x0000}, {0xD47FCB8C0852F0C1U, 0xBFFD}, 0x20, "log2 0.75"},
    {Op::log2, {0x8000000000000000U, 0x4002}, {0x0000000000000000U, 0x0000}, {0xC000000000000000U, 0x4000}, 0x00, "log2 8, exact"},
    {Op::log2, {0xA000000000000000U, 0x4002}, {0x0000000000000000U, 0x0000}, {0xD49A784BCD1B8AFEU, 0x4000}, 0x20, "log2 10"},
    {Op::log2, {0x8000000000000001U, 0x3FFF}, {0x0000000000000000U, 0x0000}, {0xB8AA3B295C17F0BBU, 0x3FC0}, 0x20, "log2 of 1 + ulp"},
    {Op::log2, {0xFFFFFFFFFFFFFFFFU, 0x3FFE}, {0x0000000000000000U, 0x0000}, {0xB8AA3B295C17F0BCU, 0xBFBF}, 0x20, "log2 of 1 - ulp"},
    {Op::log2, {0xD1B71758E219652CU, 0x3FEF}, {0x0000000000000000U, 0x0000}, {0xF49A784BCD1B8AFEU, 0xC002}, 0x20, "log2 of a small number"},
    {Op::log2, {0xFFFFFFFFFFFFFFFFU, 0x7FFE}, {0x0000000000000000U, 0x0000}, {0x8000000000000000U, 0x400D}, 0x20, "log2 of the largest"},
    {Op::log2, {0x0000000000000001U, 0x0000}, {0x0000000000000000U, 0x0000}, {0x807A000000000000U, 0xC00D}, 0x00, "log2 of the smallest subnormal"},
    {Op::exp2Minus1, {0x8000000000000000U, 0x3FFE}, {0x0000000000000000U, 0x0000}, {0xD413CCCFE7799211U, 0x3FFD}, 0x20, "2^0.5 - 1"},
    {Op::exp2Minus1, {0x8000000000000000U, 0xBFFE}, {0x0000000000000000U, 0x0000}, {0x95F619980C4336F7U, 0xBFFD}, 0x20, "2^-0.5 - 1"},
    {Op::exp2Minus1, {0x999999999999999AU, 0x3FFD}, {0x0000000000000000U, 0x0000}, {0xECB11EFFE0CA3870U, 0x3FFC}, 0x20, "2^0.3 - 1"},
    {Op::exp2Minus1, {0xDBE6FECEBDEDD5BFU, 0xBFDD}, {0x0000000000000000U, 0x0000}, {0x986CB7A0F3AFED80U, 0xBFDD}, 0x20, "2^-1e-10 - 1"},
    {Op::exp2Minus1, {0xA2425FF75E14FC32U, 0x3F9B}, {0x0000000000000000U, 0x0000}, {0xE0F06A339BB3D3F3U, 0x3F9A}, 0x20, "2^1e-30 - 1"},
    {Op::scale, {0xC000000000000000U, 0x3FFF}, {0x000000000000000AU, 0x0000}, {0xC000000000000000U, 0x4009}, 0x00, "1.5 * 2^10"},
    {Op::scale, {0xC000000000000000U, 0x3FFF}, {0x00000000FFFFC001U, 0x0000}, {0x6000000000000000U, 0x0000}, 0x00, "into the subnormals"},
    // clang-format on
};

TEST(SoftwareExtended, FixedOperandsGiveTheRecordedResults) {
  for (const Row& row : kRows) {
    // Cleared for each row because operations add to the flags they are given; a value kept across
    // rows would carry an earlier inexact into a row that expects 0x00.
    ExtendedFlags flags = 0;
    const Extended result = apply(softwareExtendedOps(), row.op, row.a, row.b, flags);
    // Comparing the texts makes a failure print both patterns in readable form. EXPECT rather than
    // ASSERT lets the loop go on, so one run lists every row that differs.
    EXPECT_EQ(hex(result), hex(row.result)) << row.what;
    EXPECT_EQ(flagText(flags), flagText(row.flags)) << row.what;
  }
}

TEST(SoftwareExtended, RecordedResultsAreTheX87s) {
  const ExtendedOps* hardware = hardwareExtendedOps();
  // The skip also returns from the test, which is what keeps the dereference of hardware in the
  // loop from seeing a null pointer.
  if (hardware == nullptr) GTEST_SKIP() << "no x87 unit on this CPU";
  for (const Row& row : kRows) {
    ExtendedFlags flags = 0;
    const Extended result = apply(*hardware, row.op, row.a, row.b, flags);
    EXPECT_EQ(hex(result), hex(row.result)) << row.what;
    // The result is compared for every row, the flags only where both paths promise them.
    if (flagsAreContract(row.op)) {
      EXPECT_EQ(flagText(flags), flagText(row.flags)) << row.what;
    }
  }
}

// A fingerprint of the results and flags of the operations the two paths
// must agree on, over random operands of every class: the same on every CPU.
std::uint64_t digestOfRandomOperations(const ExtendedOps& ops) {
  // The fixed seed gives both paths the same operands. The digest depends on every draw, so a
  // change to the seed, to the way OperandSource draws or to the number of draws needs a newly
  // recorded constant, even if no operation has changed.
  test::OperandSource source(0x5EED0030);
  std::uint64_t hash = 0xCBF29CE484222325U;  // FNV-1a
  // Takes the value as eight bytes, lowest first. Extracting them by shifts instead of reading
  // memory makes the hash independent of the byte order of the CPU. Small values such as the flags
  // also go in as eight bytes, and the multiplication wraps modulo 2^64 as the hash intends.
  const auto mix = [&hash](std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (value >> (8 * i)) & 0xFFU;
      hash *= 0x100000001B3U;
    }
  };
  // log2, exp2Minus1 and scale are absent because their flags may differ between the paths, and
  // the flags are hashed. The order of this list is part of the digest.
  const Op operations[] = {Op::add,      Op::subtract, Op::multiply,    Op::divide,     Op::compare,
                           Op::toSingle, Op::toDouble, Op::toInteger16, Op::toInteger32};
  for (int i = 0; i < 20000; ++i) {
    // a must be drawn before b, since partner takes a and both advance the same source. The
    // conversions in the list use a alone.
    const Extended a = source.any();
    const Extended b = source.partner(a);
    for (const Op op : operations) {
      ExtendedFlags flags = 0;
      const Extended result = apply(ops, op, a, b, flags);
      // Significand, sign with exponent, and flags all enter the hash, so a NaN with another
      // payload or a zero of the wrong sign changes the digest just as a wrong value does.
      mix(result.significand);
      mix(result.signExponent);
      mix(flags);
    }
  }
  return hash;
}

// Recorded from the x87.
constexpr std::uint64_t kRandomOperationsDigest = 0xAC6C7F3E2B33B8ACU;

// A mismatch says that some result or flag differs but not which one; the fixed rows are the place
// to look for a readable case. Without an x87 the software half still runs, so this test does not
// skip.
TEST(SoftwareExtended, RandomOperandsGiveTheRecordedResults) {
  EXPECT_EQ(digestOfRandomOperations(softwareExtendedOps()), kRandomOperationsDigest);
  if (const ExtendedOps* hardware = hardwareExtendedOps()) {
    EXPECT_EQ(digestOfRandomOperations(*hardware), kRandomOperationsDigest);
  }
}

// The fixed-point constants of log2 and 2^f - 1, recomputed:
// ln 2 = sum of 1 / (k 2^k), and (2 / ln 2) * ln 2 = 2.
TEST(SoftwareExtended, LogarithmConstantsAreRight) {
  using vornellumbrik::u128;
  // Holds ln 2 scaled by 2^128. Since ln 2 is below 1, the sum fits in 128 bits.
  u128 ln2 = 0;
  // 2^128 itself does not fit, so the term starts from 2^128 - 1, shifts by k - 1 and leaves the
  // last halving to the final division. For k = 1 that gives 2^127 - 1, just under one half.
  // Truncation costs about one unit at most for each of the 127 terms, and the tail from k = 128
  // on adds less than one more, which keeps the total error inside the 256 allowed below.
  for (unsigned k = 1; k < 128; ++k)
    ln2 += ((~u128{0}) >> (k - 1)) / k / 2;  // 2^128 / (k 2^k), truncated
  // The values are unsigned, so the smaller is taken from the larger; a plain difference could
  // wrap to a huge number.
  const u128 difference = ln2 > softfloat::kLn2 ? ln2 - softfloat::kLn2 : softfloat::kLn2 - ln2;
  EXPECT_LT(difference, u128{256});
  // The high half of the product divides by 2^128, which cancels the scale of kLn2 and leaves that
  // of kTwoOverLn2. 2 / ln 2 is about 2.885, so a scale of 2^126 still fits in 128 bits, and the
  // product should come to 2 * 2^126 = 2^127.
  const u128 two = softfloat::multiplyHigh(softfloat::kLn2, softfloat::kTwoOverLn2);  // 2 * 2^126
  const u128 expected = u128{1} << 127;
  // The check is one-sided: a product above 2^127 would wrap the unsigned difference and fail. It
  // must lie at or below the exact value by less than 4 units.
  EXPECT_LT(expected - two, u128{4});
}

// The value of a finite Extended in the widest floating type there is (the
// x87 format itself, or quadruple precision), and the distance between two
// Extended values in units of the last place of the second.
long double toLongDouble(Extended x) {
  // The significand is an integer with 63 fraction bits, hence the extra -63: for 1 it is 2^63 *
  // 2^(16383 - 16383 - 63) = 1. Exponent field 0 has the same scale as field 1, so subnormals use
  // 1. Infinities and NaNs must not be passed, as their exponent field would be read as an
  // ordinary one. The conversion is exact only if long double has at least 64 bits of precision.
  const long double magnitude =
      std::ldexp(static_cast<long double>(x.significand),
                 (x.biasedExponent() == 0 ? 1 : x.biasedExponent()) - kExtendedBias - 63);
  return x.negative() ? -magnitude : magnitude;
}
long double ulpsBetween(long double value, Extended reference) {
  const long double referenceValue = toLongDouble(reference);
  // ilogb gives the power of two at or below the reference, and the last place lies 63 bits lower:
  // for a reference in [1, 2) a unit is 2^-63, so a difference of 2^-64 counts as 0.5. The
  // reference must be finite and not zero, because ilogb of zero yields no usable exponent.
  const int exponent = std::ilogb(referenceValue);
  return std::fabs(value - referenceValue) / std::ldexp(1.0L, exponent - 63);
}

// log2 and 2^f - 1 within a unit in the last place of the library's long
// double functions (and of the x87's own instructions, where there is one).
TEST(SoftwareExtended, PowerHelpersAreAccurate) {
  const ExtendedOps& software = softwareExtendedOps();
  const ExtendedOps* hardware = hardwareExtendedOps();
  // The C++ standard fixes the sequence of this generator for a given seed, so a failing operand
  // turns up again on every platform.
  std::mt19937_64 random(0x5EED0020);
  for (int i = 0; i < 4000; ++i) {
    // x from every binade, half of them close to 1 where log2 x is small.
    const int exponent = i % 2 == 0 ? 1 + static_cast<int>(random() % 0x7FFE)
                                    : kExtendedBias - 1 + static_cast<int>(random() % 2);
    // Setting the top bit makes x a normal number, and the sign bit stays clear, so the logarithm
    // is defined.
    const Extended x{random() | 0x8000000000000000U, static_cast<std::uint16_t>(exponent)};
    // Only satisfies the signatures: the calls of this round share it and nothing checks it.
    ExtendedFlags flags = 0;
    const Extended log = software.log2(x, flags);
    EXPECT_LE(ulpsBetween(std::log2(toLongDouble(x)), log), 1.0L)
        << "log2 " << hex(x) << " = " << hex(log);
    if (hardware != nullptr) {
      EXPECT_LE(ulpsBetween(toLongDouble(hardware->log2(x, flags)), log), 1.0L)
          << "log2 " << hex(x);
    }

    // f within +-1/2, from tiny to large.
    const Extended f{
        random() | 0x8000000000000000U,
        static_cast<std::uint16_t>((random() & 0x8000U) | (kExtendedBias - 2 - random() % 80))};
    // The exponents drawn for f run from 2 to 81 below the bias, so its magnitude is at least
    // 2^-81 and less than 1/2, with either sign.
    const Extended e = software.exp2Minus1(f, flags);
    // 2^f - 1 equals expm1(f ln 2). expm1 keeps full precision for tiny f, where forming 2^f first
    // and subtracting 1 would cancel nearly every digit. The product f ln 2 is rounded before
    // expm1 sees it, so the reference has an error of its own; the limit here is 2 units, against
    // 1 for the x87 comparison below.
    EXPECT_LE(ulpsBetween(std::expm1(toLongDouble(f) * 0.693147180559945309417232121458176568L), e),
              2.0L)
        << "2^f - 1, f = " << hex(f) << " -> " << hex(e);
    if (hardware != nullptr) {
      EXPECT_LE(ulpsBetween(toLongDouble(hardware->exp2Minus1(f, flags)), e), 1.0L)
          << "2^f - 1, f = " << hex(f);
    }
  }
}

}  // namespace
}  // namespace vornellumbrik
