// The three ends of the program, as throws of one ProgramStop.
#include "numeric/program_stop.h"

#include <cstdio>
#include <cstring>

namespace vornellumbrik {

// Each view points at a string literal, so it stays valid for the whole run and the caller has
// nothing to free.
std::string_view errorText(std::uint8_t error) {
  switch (error) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kDivisionByZero:
      return "Division by zero";
    case kTypeMismatch:
      return "Type mismatch";
    case kDeviceIoError:
      return "Device I/O error";
    case kInputPastEndOfFile:
      return "Input past end of file";
    default:
      return "Unprintable error";
  }
}

namespace {

// A stable 16-bit hash of the source file's name (FNV-1a folded).
std::uint16_t fileSegment(const char* file) {
  std::uint32_t h = 2166136261U;
  // Only the part after the last slash is hashed, so the directory of the build does not change
  // the reported address.
  const char* base = std::strrchr(file, '/');
  for (const char* p = base != nullptr ? base + 1 : file; *p != '\0'; ++p) {
    // The cast keeps the hash the same whether char is signed or not; the product wraps modulo
    // 2^32.
    h = (h ^ static_cast<std::uint8_t>(*p)) * 16777619U;
  }
  // Folds the high half into the low: 0x811C9DC5, the start value, would give 0x1CD9.
  return static_cast<std::uint16_t>(h ^ (h >> 16));
}

}  // namespace

std::string fatalReport(std::uint8_t error, std::uint16_t line, FailurePlace place) {
  // Four hex digits, a colon, four more and the ending zero fill the ten bytes exactly.
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(place.segment),
                static_cast<unsigned>(place.offset));
  std::string report = "\r\n";
  report += errorText(error);
  report += " in line ";
  report += std::to_string(line);
  report += " of module 12345D~1 at address ";
  report += address;
  report += "\r\n";
  return report;
}

// The line keeps its low 16 bits, so 65537 would show as 0001.
void raiseFatal(std::uint8_t error, SourcePlace where) {
  throw ProgramStop{StopReason{StopKind::fatalError, error, 0},
                    FailurePlace{fileSegment(where.file), static_cast<std::uint16_t>(where.line)}};
}

void breakStop() {
  throw ProgramStop{StopReason{StopKind::userBreak, 0, 0}, {}};
}

void endProgram() {
  throw ProgramStop{StopReason{StopKind::normalEnd, 0, 0}, {}};
}

}  // namespace vornellumbrik
