// What the speaker did, read from the manual timer's record of periods: runs
// of equal periods in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace vornellumbrik {

struct ToneRun {
  std::uint16_t divisor;  // 0: silence
  std::size_t periods;
  friend bool operator==(const ToneRun&, const ToneRun&) = default;
};

inline std::vector<ToneRun> toneRunsOf(const std::vector<std::uint16_t>& periods) {
  std::vector<ToneRun> runs;
  for (const std::uint16_t divisor : periods) {
    if (!runs.empty() && runs.back().divisor == divisor) {
      ++runs.back().periods;
    } else {
      runs.push_back({divisor, 1});
    }
  }
  return runs;
}

inline void PrintTo(const ToneRun& run, std::ostream* os) {
  *os << "{" << run.divisor << " x" << run.periods << "}";
}

}  // namespace vornellumbrik
