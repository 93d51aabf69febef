// The arithmetic conventions of the dialogue: stored values are singles
// (float), every intermediate result a working value (double-extended), an
// assignment rounds with storeSingle, and every condition the program cannot go
// on from ends it through raiseFatal with its error number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "numeric/extended.h"

namespace vornellumbrik {

// A working value. Stored values enter exactly; every operator rounds to the
// working precision and ends the program on overflow (error 6), an invalid
// operation such as 0/0 (6) or a division of a non-zero value by zero (11).
class Working {
 public:
  Working(float stored);  // NOLINT(google-explicit-constructor): stored values enter exactly
  explicit Working(Extended value) : value_(value) {}

  Extended value() const { return value_; }

  friend Working operator+(Working a, Working b);
  friend Working operator-(Working a, Working b);
  friend Working operator*(Working a, Working b);
  friend Working operator/(Working a, Working b);

 private:
  Extended value_;
};

// What an assignment keeps: the working value rounded to single precision;
// fatal "Overflow" when it is beyond the largest single, subnormal or zero
// without notice when it is too small.
float storeSingle(Working value);

// Exact comparison of two values; -0 equals +0.
Ordering compareNumbers(Working a, Working b);

// x^y as a working value; the dialogue only uses y = 0.5. A negative base is
// fatal "Illegal function call", a zero base gives +0.
Working power(float x, float y);

// To the nearest whole number, ties to even; outside -32768..32767 it is fatal
// "Overflow".
std::int16_t roundToInteger(float value);

// The start-up arithmetic settings: the path the run computes with, and the
// text to echo at start-up (the value of NO87 after leading blanks), if any.
struct ArithmeticSettings {
  ArithmeticPath path = ArithmeticPath::hardware;
  std::optional<std::string> echo;
};

// `no87` is the value of the environment string that begins "NO87=", if
// there is one: it selects the software path. Without it the run computes
// with the processor's own unit where it has one.
ArithmeticSettings establishArithmetic(const char* no87);

}  // namespace vornellumbrik
