// The cost of one working-precision operation on each path, on random
// operands of moderate size (the kind the dialogue computes with).
#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "console/extended.h"

namespace vornellumbrik {
namespace {

constexpr std::size_t kOperands = 1024;

std::array<Extended, kOperands> randomOperands(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::array<Extended, kOperands> values{};
  for (Extended& x : values) {
    const auto exponent = static_cast<std::uint16_t>(kExtendedBias - 40 + static_cast<int>(random() % 80));
    x = Extended{random() | 0x8000000000000000U, static_cast<std::uint16_t>(exponent | (random() & 0x8000U))};
  }
  return values;
}

template <Extended (*ExtendedOps::*Operation)(Extended, Extended, ExtendedFlags&)>
void runOperation(benchmark::State& state, const ExtendedOps* ops) {
  if (ops == nullptr) {
    state.SkipWithError("no x87 unit on this CPU");
    return;
  }
  const auto left = randomOperands(1);
  const auto right = randomOperands(2);
  std::size_t i = 0;
  ExtendedFlags flags = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize((ops->*Operation)(left[i], right[i], flags));
    i = (i + 1) % kOperands;
  }
  benchmark::DoNotOptimize(flags);
}

void softwareMultiply(benchmark::State& state) { runOperation<&ExtendedOps::multiply>(state, &softwareExtendedOps()); }
void hardwareMultiply(benchmark::State& state) { runOperation<&ExtendedOps::multiply>(state, hardwareExtendedOps()); }
void softwareAdd(benchmark::State& state) { runOperation<&ExtendedOps::add>(state, &softwareExtendedOps()); }
void hardwareAdd(benchmark::State& state) { runOperation<&ExtendedOps::add>(state, hardwareExtendedOps()); }
void softwareDivide(benchmark::State& state) { runOperation<&ExtendedOps::divide>(state, &softwareExtendedOps()); }
void hardwareDivide(benchmark::State& state) { runOperation<&ExtendedOps::divide>(state, hardwareExtendedOps()); }

BENCHMARK(softwareMultiply);
BENCHMARK(hardwareMultiply);
BENCHMARK(softwareAdd);
BENCHMARK(hardwareAdd);
BENCHMARK(softwareDivide);
BENCHMARK(hardwareDivide);

}  // namespace
}  // namespace vornellumbrik
