// The working precision on the x87 unit: the 80-bit long double of x86, with the
// exception flags read from the x87 status word after each operation.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "numeric/bit_cast.h"
#include "numeric/extended.h"

namespace vornellumbrik {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64, "x87 long double expected");

// The x87 register format in memory: the significand, then sign and exponent.
long double toNative(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x.significand, 8);
  std::memcpy(bytes + 8, &x.signExponent, 2);
  long double v = 0;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

Extended fromNative(long double v) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &v, sizeof v);
  Extended x;
  std::memcpy(&x.significand, bytes, 8);
  std::memcpy(&x.signExponent, bytes + 8, 2);
  return x;
}

// The exception bits of the x87 status word are the bits of ExtendedFlags;
// the denormal-operand bit (0x02) is not one of them.
constexpr std::uint16_t kStatusFlags =
    kFlagInvalid | kFlagDivideByZero | kFlagOverflow | kFlagUnderflow | kFlagInexact;

std::uint16_t statusFlags() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=am"(status));
  return status & kStatusFlags;
}

// Runs one x87 operation and ORs what it raised into `flags`. Every operation
// here is an x87 instruction (never SSE), so the x87 status word alone holds
// its exceptions; the thread computes with the control word that
// prepareArithmeticThread sets (64-bit precision, round to nearest, every
// exception masked).
//
// The status word still holds what earlier x87 work on the thread raised. A
// flag that `flags` holds already need not be told apart from a new one; any
// other is cleared before the operation. The clear (FNCLEX) waits for the unit
// to drain and costs several times the operation, so it runs only then.
template <typename F>
auto measured(ExtendedFlags& flags, F&& op) {
  if ((statusFlags() & ~flags) != 0) asm volatile("fnclex");
  auto result = op();
  flags |= static_cast<ExtendedFlags>(statusFlags());
  return result;
}

long double opaque(long double v) {
  asm volatile("" : "+t"(v));  // keeps the compiler from folding or reordering
  return v;
}

// An operand loaded straight from its place in memory, where Extended keeps
// the x87's own 80-bit layout (the significand, then sign and exponent). An
// 80-bit load converts nothing and so raises nothing, not even for a
// signalling NaN.
long double load(const Extended& x) {
  static_assert(offsetof(Extended, significand) == 0 && offsetof(Extended, signExponent) == 8);
  long double v;
  asm volatile("fldt %1" : "=t"(v) : "m"(x));
  return v;
}

// The result stored straight from the unit into its place.
void store(long double v, Extended& x) {
  asm volatile("fstpt %0" : "=m"(x) : "t"(v) : "st");
}

// One of the four operations. When `flags` holds inexact already and the
// result is finite and at least twice the smallest normal, the operation
// cannot have raised anything `flags` lacks: an invalid operation gives a NaN,
// a division by zero or an overflow an infinity, an underflow a result that is
// tiny (below the smallest normal, before rounding or after). Reading the
// status word (FNSTSW) costs as much as the operation, so it is read only
// otherwise, with the operation run again measured on the operands as they
// were loaded (the result may have taken an operand's place); the inexact
// such a result may leave in the status word is cleared by the next measured
// operation whose flags lack it.
template <typename F>
void arithmetic(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags,
                F&& op) {
  const long double x = load(a);
  const long double y = load(b);
  if ((flags & kFlagInexact) != 0) {
    store(op(x, y), result);
    if (result.biasedExponent() >= 2 && result.biasedExponent() < 0x7FFF) return;
  }
  store(measured(flags, [&] { return op(x, y); }), result);
}

void add(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags) {
  arithmetic(a, b, result, flags,
             [](long double x, long double y) { return opaque(opaque(x) + y); });
}
void subtract(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags) {
  arithmetic(a, b, result, flags,
             [](long double x, long double y) { return opaque(opaque(x) - y); });
}
void multiply(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags) {
  arithmetic(a, b, result, flags,
             [](long double x, long double y) { return opaque(opaque(x) * y); });
}
void divide(const Extended& a, const Extended& b, Extended& result, ExtendedFlags& flags) {
  arithmetic(a, b, result, flags,
             [](long double x, long double y) { return opaque(opaque(x) / y); });
}

// FCOMI is the ordered comparison: every NaN operand raises invalid.
Ordering compare(Extended a, Extended b, ExtendedFlags& flags) {
  return measured(flags, [&] {
    bool below;
    bool equal;
    bool unordered;
    asm volatile(
        "fcomip %%st(1), %%st\n\t"
        "fstp %%st(0)"
        : "=@ccb"(below), "=@ccz"(equal), "=@ccp"(unordered)
        : "t"(toNative(a)), "u"(toNative(b))
        : "st", "st(1)");
    if (unordered) return Ordering::unordered;
    if (equal) return Ordering::equal;
    return below ? Ordering::less : Ordering::greater;
  });
}

// The loads are asm volatile: a plain conversion could be scheduled before
// the flags are cleared, and loading a signalling NaN raises invalid. A
// widening is exact, so nothing else raises anything: the status word is
// read for NaNs alone.
Extended fromSingle(float v, ExtendedFlags& flags) {
  const auto widen = [&] {
    long double result;
    asm volatile("flds %1" : "=t"(result) : "m"(v));
    return result;
  };
  if ((bitCast<std::uint32_t>(v) & 0x7FFFFFFFU) <= 0x7F800000U) return fromNative(widen());
  return fromNative(measured(flags, widen));
}
Extended fromDouble(double v, ExtendedFlags& flags) {
  const auto widen = [&] {
    long double result;
    asm volatile("fldl %1" : "=t"(result) : "m"(v));
    return result;
  };
  if ((bitCast<std::uint64_t>(v) & 0x7FFFFFFFFFFFFFFFU) <= 0x7FF0000000000000U) {
    return fromNative(widen());
  }
  return fromNative(measured(flags, widen));
}
Extended fromInteger(std::int64_t v) {
  return fromNative(static_cast<long double>(v));
}

// A narrowing, with the status word read as for the four operations: not
// when `flags` holds inexact already and the result is finite and at least
// twice the smallest normal of its format (`exponent` its biased exponent,
// `infinite` that of the infinities), when nothing but inexact can have been
// raised.
template <typename Narrow>
auto narrowing(ExtendedFlags& flags, Narrow&& narrow, unsigned (*exponent)(decltype(narrow())),
               unsigned infinite) {
  if ((flags & kFlagInexact) != 0) {
    const auto result = narrow();
    if (exponent(result) >= 2 && exponent(result) < infinite) return result;
  }
  return measured(flags, narrow);
}

float toSingle(Extended x, ExtendedFlags& flags) {
  return narrowing(
      flags,
      [&] {
        float result;
        asm volatile("fstps %0" : "=m"(result) : "t"(toNative(x)) : "st");
        return result;
      },
      [](float v) { return (bitCast<std::uint32_t>(v) >> 23) & 0xFFU; }, 0xFFU);
}
double toDouble(Extended x, ExtendedFlags& flags) {
  return narrowing(
      flags,
      [&] {
        double result;
        asm volatile("fstpl %0" : "=m"(result) : "t"(toNative(x)) : "st");
        return result;
      },
      [](double v) { return static_cast<unsigned>((bitCast<std::uint64_t>(v) >> 52) & 0x7FFU); },
      0x7FFU);
}

template <typename Int>
Int toInteger(Extended x, ExtendedFlags& flags) {
  return measured(flags, [&] {
    Int result;
    // The store's size by its own mnemonic: fistps for 16 bits, fistpl for 32.
    if constexpr (sizeof(Int) == 2) {
      asm volatile("fistps %0" : "=m"(result) : "t"(toNative(x)) : "st");
    } else {
      static_assert(sizeof(Int) == 4);
      asm volatile("fistpl %0" : "=m"(result) : "t"(toNative(x)) : "st");
    }
    return result;
  });
}
// clang-format off
std::int16_t toInteger16(Extended x, ExtendedFlags& flags) { return toInteger<std::int16_t>(x, flags); }
std::int32_t toInteger32(Extended x, ExtendedFlags& flags) { return toInteger<std::int32_t>(x, flags); }
// clang-format on

Extended log2(Extended x, ExtendedFlags& flags) {
  return fromNative(measured(flags, [&] {
    long double result;
    asm volatile("fyl2x" : "=t"(result) : "0"(toNative(x)), "u"(1.0L) : "st(1)");
    return result;
  }));
}
Extended exp2Minus1(Extended f, ExtendedFlags& flags) {
  return fromNative(measured(flags, [&] {
    long double result;
    asm volatile("f2xm1" : "=t"(result) : "0"(toNative(f)));
    return result;
  }));
}
Extended scale(Extended x, std::int32_t n, ExtendedFlags& flags) {
  return fromNative(measured(flags, [&] {
    long double result;
    asm volatile("fscale" : "=t"(result) : "0"(toNative(x)), "u"(static_cast<long double>(n)));
    return result;
  }));
}

constexpr ExtendedOps kX87Ops{add,         subtract,    multiply,    divide,     compare,
                              fromSingle,  fromDouble,  fromInteger, toSingle,   toDouble,
                              toInteger16, toInteger32, log2,        exp2Minus1, scale};

}  // namespace

const ExtendedOps* hardwareExtendedOps() {
  return &kX87Ops;
}

void prepareArithmeticThread() {
  // Every exception masked (bits 0-5), 64-bit precision (bits 8-9 set), round
  // to nearest (bits 10-11 clear): the state FNINIT gives.
  const std::uint16_t control = 0x037F;
  asm volatile("fldcw %0" : : "m"(control));
}

}  // namespace vornellumbrik
