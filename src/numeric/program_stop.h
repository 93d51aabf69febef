// How the program ends. Every end is a [[noreturn]] call that throws one
// ProgramStop; the start-up path catches it, runs the stop sequence and
// leaves with the exit status. The conversion of a typed number is the only place that catches
// a stop itself (errors 6 and 13, which ask again).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/source_place.h"

namespace vornellumbrik {

// Run-time error numbers.
inline constexpr std::uint8_t kIllegalFunctionCall = 5;
inline constexpr std::uint8_t kOverflow = 6;
inline constexpr std::uint8_t kOutOfMemory = 7;
inline constexpr std::uint8_t kDivisionByZero = 11;
inline constexpr std::uint8_t kTypeMismatch = 13;
inline constexpr std::uint8_t kDeviceIoError = 57;
inline constexpr std::uint8_t kInputPastEndOfFile = 62;

// The text of an error number; "Unprintable error" for a number without one.
std::string_view errorText(std::uint8_t error);

enum class StopKind : std::uint8_t {
  normalEnd,     // one of the dialogue's ends
  userBreak,     // Ctrl+Break, or Ctrl+C in the entry line
  fatalError,    // raiseFatal
  terminated,    // a request from outside to end it (the platform's termination)
  outputClosed,  // standard output or the terminal can no longer be written
};

struct StopReason {
  StopKind kind = StopKind::normalEnd;
  std::uint8_t error = 0;  // fatalError: the error number
  // terminated: the code of the platform's request (a platform::Termination),
  // which only the machine that made it reads.
  int terminationCode = 0;
};

// The place of a failing operation, shown after " at address " as two 16-bit
// values: derived from the source file and line of the raiseFatal call, so the
// same failure always shows the same place.
struct FailurePlace {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

struct ProgramStop {
  StopReason reason;
  FailurePlace place;
};

// The one-line report of a fatal error, CR LF before and after it:
// "Overflow in line 90 of module 12345D~1 at address 1A2B:0042".
std::string fatalReport(std::uint8_t error, std::uint16_t line, FailurePlace place);

// The fatal stop with an error number. Every arithmetic, tone, printer and
// end-of-input condition comes here.
[[noreturn]] void raiseFatal(std::uint8_t error, SourcePlace where = {});
// The stop after a user break.
[[noreturn]] void breakStop();
// The normal end.
[[noreturn]] void endProgram();

}  // namespace vornellumbrik
