// The arithmetic conventions: each operation of an expression in the working
// precision with its fatal conditions checked at once, the rounding of an
// assignment, the exact comparison, the power operation and the rounding to a
// whole number.
#include "numeric/arithmetic.h"

#include "numeric/program_stop.h"

namespace vornellumbrik {
namespace {

const ExtendedOps& ops() {
  return activeExtendedOps();
}

// The flags each operation here starts from. No condition checked here is an
// inexact result, so inexact counts as raised already: the x87 path then
// neither clears its status word for the inexact an earlier operation left
// there nor reads it after a normal result, which costs several times the
// operation. The results are the same.
constexpr ExtendedFlags kInexactUnchecked = kFlagInexact;

// The fatal conditions of one working operation, in the order they are
// reported: an invalid operation (0/0 among them) is "Overflow", not a
// division by zero.
void checkWorking(ExtendedFlags flags) {
  if ((flags & kFlagInvalid) != 0) raiseFatal(kOverflow);
  if ((flags & kFlagDivideByZero) != 0) raiseFatal(kDivisionByZero);
  if ((flags & kFlagOverflow) != 0) raiseFatal(kOverflow);
}

Working checked(ExtendedOperation op, Working a, Working b) {
  ExtendedFlags flags = kInexactUnchecked;
  const Extended result = resultOf(op, a.value(), b.value(), flags);
  checkWorking(flags);
  return Working(result);
}

}  // namespace

Working::Working(float stored) {
  ExtendedFlags flags = kInexactUnchecked;
  value_ = ops().fromSingle(stored, flags);
}

// clang-format off
Working operator+(Working a, Working b) { return checked(ops().add, a, b); }
Working operator-(Working a, Working b) { return checked(ops().subtract, a, b); }
Working operator*(Working a, Working b) { return checked(ops().multiply, a, b); }
Working operator/(Working a, Working b) { return checked(ops().divide, a, b); }
// clang-format on

float storeSingle(Working value) {
  ExtendedFlags flags = kInexactUnchecked;
  const float stored = ops().toSingle(value.value(), flags);
  if ((flags & (kFlagInvalid | kFlagOverflow)) != 0) raiseFatal(kOverflow);
  return stored;
}

Ordering compareNumbers(Working a, Working b) {
  ExtendedFlags flags = kInexactUnchecked;
  const Ordering order = ops().compare(a.value(), b.value(), flags);
  if ((flags & kFlagInvalid) != 0) raiseFatal(kOverflow);
  return order;
}

Working power(float x, float y) {
  const Extended base = Working(x).value();
  const bool zero = (base.significand == 0 && base.biasedExponent() == 0);
  if (zero) return Working(0.0F);
  if (base.negative()) raiseFatal(kIllegalFunctionCall);
  if (base.biasedExponent() == 0x7FFF) raiseFatal(kOverflow);  // an infinity or a NaN

  // Overflow, underflow and inexact results inside the operation are not
  // reported; only its own failures below are.
  ExtendedFlags inner = kInexactUnchecked;
  Extended t;
  ops().multiply(Working(y).value(), ops().log2(base, inner), t, inner);
  ExtendedFlags limitFlags = kInexactUnchecked;
  const Extended limit = ops().fromDouble(32767.5, limitFlags);
  const Extended magnitude{t.significand, static_cast<std::uint16_t>(t.signExponent & 0x7FFF)};
  if (ops().compare(magnitude, limit, inner) != Ordering::less) {
    if (!t.negative()) raiseFatal(kOverflow);
    return Working(0.0F);
  }
  const std::int32_t n = ops().toInteger32(t, inner);
  Extended f;
  ops().subtract(t, ops().fromInteger(n), f, inner);
  const Extended absF{f.significand, static_cast<std::uint16_t>(f.signExponent & 0x7FFF)};
  const Extended one = ops().fromInteger(1);
  Extended g;
  ops().add(ops().exp2Minus1(absF, inner), one, g, inner);
  if (f.negative()) ops().divide(one, g, g, inner);
  return Working(ops().scale(g, n, inner));
}

std::int16_t roundToInteger(float value) {
  ExtendedFlags flags = kInexactUnchecked;
  const std::int16_t whole = ops().toInteger16(Working(value).value(), flags);
  if ((flags & kFlagInvalid) != 0) raiseFatal(kOverflow);
  return whole;
}

ArithmeticSettings establishArithmetic(const char* no87) {
  if (no87 == nullptr) {
    const bool x87 = hardwareExtendedOps() != nullptr;
    return {x87 ? ArithmeticPath::hardware : ArithmeticPath::software, std::nullopt};
  }
  const char* text = no87;
  while (*text == ' ') ++text;
  if (*text == '\0') return {ArithmeticPath::software, std::nullopt};
  return {ArithmeticPath::software, std::string(text)};
}

}  // namespace vornellumbrik
