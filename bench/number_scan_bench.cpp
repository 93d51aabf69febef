// The number scanner against strtod on the same random decimal texts: 1 to 17
// digits, a point somewhere or none, and an exponent for half of them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numeric/number_scan.h"

namespace {

const std::vector<std::string>& randomTexts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937 random(11);
    auto below = [&random](unsigned n) { return static_cast<int>(random() % n); };
    std::vector<std::string> v;
    for (int i = 0; i < 4096; ++i) {
      std::string t;
      if (below(4) == 0) t += '-';
      const int digits = 1 + below(17);
      const int point = below(2) == 0 ? below(static_cast<unsigned>(digits) + 1) : -1;
      for (int d = 0; d < digits; ++d) {
        if (d == point) t += '.';
        t += static_cast<char>('0' + below(10));
      }
      if (below(2) == 0) {
        t += 'E';
        t += std::to_string(below(601) - 300);
      }
      v.push_back(t);
    }
    return v;
  }();
  return texts;
}

// The same scan on the x87, for comparison; the program's own scanNumber runs
// on the software path below.
void scanNumberOnTheX87Path(benchmark::State& state) {
  const vornellumbrik::ExtendedOps* ops = vornellumbrik::hardwareExtendedOps();
  if (ops == nullptr) {
    state.SkipWithError("no x87 here");
    return;
  }
  const auto& texts = randomTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vornellumbrik::scanNumber(texts[i++ & 4095], 0, *ops));
  }
}
BENCHMARK(scanNumberOnTheX87Path);

void scanNumberOnTheSoftwarePath(benchmark::State& state) {
  const auto& texts = randomTexts();
  const auto& ops = vornellumbrik::softwareExtendedOps();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vornellumbrik::scanNumber(texts[i++ & 4095], 0, ops));
  }
}
BENCHMARK(scanNumberOnTheSoftwarePath);

void strtodOnTheSameTexts(benchmark::State& state) {
  const auto& texts = randomTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = nullptr;
    benchmark::DoNotOptimize(std::strtod(texts[i++ & 4095].c_str(), &end));
    benchmark::DoNotOptimize(end);
  }
}
BENCHMARK(strtodOnTheSameTexts);

}  // namespace
