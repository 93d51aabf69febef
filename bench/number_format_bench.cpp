// The number text against the C library's "%.7G" on the same random singles
// (every finite bit pattern equally likely).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "numeric/bit_cast.h"
#include "numeric/number_format.h"

namespace {

const std::vector<float>& randomSingles() {
  static const std::vector<float> values = [] {
    std::mt19937 random(7);
    std::vector<float> v;
    while (v.size() < 4096) {
      const auto bits = static_cast<std::uint32_t>(random());
      if ((bits & 0x7F800000U) != 0x7F800000U) v.push_back(vornellumbrik::bitCast<float>(bits));
    }
    return v;
  }();
  return values;
}

// The same digits on the x87, for comparison; the program's own formatNumber
// runs on the software path below.
void formatNumberOnTheX87Path(benchmark::State& state) {
  const vornellumbrik::ExtendedOps* ops = vornellumbrik::hardwareExtendedOps();
  if (ops == nullptr) {
    state.SkipWithError("no x87 here");
    return;
  }
  const auto& values = randomSingles();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vornellumbrik::formatNumber(values[i++ & 4095], *ops));
  }
}
BENCHMARK(formatNumberOnTheX87Path);

void formatNumberOnTheSoftwarePath(benchmark::State& state) {
  const auto& values = randomSingles();
  const auto& ops = vornellumbrik::softwareExtendedOps();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vornellumbrik::formatNumber(values[i++ & 4095], ops));
  }
}
BENCHMARK(formatNumberOnTheSoftwarePath);

void snprintfSevenDigits(benchmark::State& state) {
  const auto& values = randomSingles();
  char buffer[32];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(values[i++ & 4095])));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(snprintfSevenDigits);

}  // namespace
