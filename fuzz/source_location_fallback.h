// Forced into the fuzz build only: clang 14 with libstdc++ 12 has the
// <source_location> header but not the type (it needs a builtin that clang
// gained later). The stops take their failure place from it; for fuzzing the
// file and line builtins that clang 14 does have are enough.
#pragma once

#include <version>

#if !defined(__cpp_lib_source_location)
#include <source_location>

namespace std {  // NOLINT(cert-dcl58-cpp): stands in for the missing library type

struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           unsigned line = __builtin_LINE()) noexcept {
    source_location where;
    where.file_ = file;
    where.line_ = line;
    return where;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return ""; }
  constexpr unsigned line() const noexcept { return line_; }
  constexpr unsigned column() const noexcept { return 0; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
};

}  // namespace std
#endif
