// The number scanner on any byte string of up to 300 bytes: no crash, no
// undefined behaviour, the same result on both arithmetic paths, results that
// hold together (stop index, flags, whole values), and for a decimal number a
// value within one unit of the last place of the C library's nearest double.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "numeric/bit_cast.h"
#include "numeric/number_scan.h"

namespace {

using vornellumbrik::ScanResult;

void check(bool condition) {
  if (!condition) std::abort();
}

bool same(const ScanResult& a, const ScanResult& b) {
  return vornellumbrik::bitCast<std::uint64_t>(a.value) ==
             vornellumbrik::bitCast<std::uint64_t>(b.value) &&
         a.tooLarge == b.tooLarge && a.whole16 == b.whole16 && a.whole32 == b.whole32 &&
         a.stop == b.stop;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The consumed text of a decimal number in the C library's form: blanks
// removed, D as E, an exponent letter without digits given a 0. Empty when the
// mantissa has no digit (the scanner's +0) or the text is not in that form.
std::string asStrtodText(std::string_view consumed) {
  std::string s;
  for (char c : consumed) {
    if (isBlank(c)) continue;
    if (c == 'D' || c == 'd') c = 'E';
    s += c;
  }
  const std::size_t letter = s.find_first_of("Ee");
  const std::string mantissa = s.substr(0, letter);
  if (mantissa.find_first_of("0123456789") == std::string::npos) return {};
  if (letter != std::string::npos && s.find_first_of("0123456789", letter) == std::string::npos) {
    s += '0';
  }
  return s;
}

void checkDecimal(std::string_view text, std::size_t start, const ScanResult& r) {
  const std::string clean = asStrtodText(text.substr(start, r.stop - start));
  if (clean.empty()) {
    check(r.value == 0 && !std::signbit(r.value) && !r.tooLarge);
    return;
  }
  char* end = nullptr;
  const double nearest = std::strtod(clean.c_str(), &end);
  if (end != clean.c_str() + clean.size()) return;  // a second point and the like
  const double largest = std::numeric_limits<double>::max();
  if (r.tooLarge) {
    check(std::fabs(nearest) >= std::nextafter(largest, 0.0));
    return;
  }
  check(std::isfinite(nearest));
  const double up = std::fabs(std::nextafter(nearest, HUGE_VAL) - nearest);
  const double down = std::fabs(nearest - std::nextafter(nearest, -HUGE_VAL));
  check(std::fabs(r.value - nearest) <= std::max(up, down));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 300) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // From the start, and from where the acceptance would begin after blanks.
  std::size_t from = 0;
  while (from < size && (text[from] == ' ' || text[from] == '\t' || text[from] == '\n')) ++from;
  for (const std::size_t start : {std::size_t{0}, from}) {
    const ScanResult r =
        vornellumbrik::scanNumber(text, start, vornellumbrik::softwareExtendedOps());
    if (const auto* hardware = vornellumbrik::hardwareExtendedOps()) {
      check(same(r, vornellumbrik::scanNumber(text, start, *hardware)));
    }
    check(r.stop >= start && r.stop <= std::min(size, start + 255));
    check(r.tooLarge == std::isinf(r.value));
    check(!std::isnan(r.value));
    check(!r.whole16 || r.whole32);
    if (r.whole32) {
      check(!r.tooLarge && r.value == std::trunc(r.value) && r.value >= -2147483648.0 &&
            r.value <= 2147483647.0);
    }
    if (r.whole16) check(r.value >= -32768.0 && r.value <= 32767.0);
    if (start < size && text[start] == '&') {
      check(r.tooLarge || (r.value == std::trunc(r.value) && std::fabs(r.value) <= 2147483648.0));
    } else {
      checkDecimal(text, start, r);
    }
  }
  return 0;
}
