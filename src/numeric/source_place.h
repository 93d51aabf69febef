// Where in the source a call was made: the file and the line of the caller,
// for a function that takes a SourcePlace as its last argument and leaves it
// to its default. The compilers' builtins give them, so it needs nothing of
// the library (std::source_location is missing from some that build us).
#pragma once

#include <cstdint>

namespace vornellumbrik {

struct SourcePlace {
  // Used as a default argument, the file and line of the call that took it.
  constexpr SourcePlace(const char* callerFile = __builtin_FILE(),
                        std::uint_least32_t callerLine = __builtin_LINE())
      : file(callerFile), line(callerLine) {}

  const char* file;
  std::uint_least32_t line;
};

}  // namespace vornellumbrik
