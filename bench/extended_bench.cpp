// The cost of one working-precision operation on each path, on random
// operands of moderate size (the kind the dialogue computes with): in a chain
// that gathers its flags in one variable (the number text, the scanner, the
// power), and alone with flags of its own (each operation of an expression).
#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "numeric/extended.h"

namespace vornellumbrik {
namespace {

constexpr std::size_t kOperands = 1024;

std::array<Extended, kOperands> randomOperands(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::array<Extended, kOperands> values{};
  for (Extended& x : values) {
    const auto exponent =
        static_cast<std::uint16_t>(kExtendedBias - 40 + static_cast<int>(random() % 80));
    x = Extended{random() | 0x8000000000000000U,
                 static_cast<std::uint16_t>(exponent | (random() & 0x8000U))};
  }
  return values;
}

enum class Flags { chained, ownEach };

template <ExtendedOperation ExtendedOps::*Operation, Flags kFlags>
void runOperation(benchmark::State& state, const ExtendedOps* ops) {
  if (ops == nullptr) {
    state.SkipWithError("no x87 unit on this CPU");
    return;
  }
  const auto left = randomOperands(1);
  const auto right = randomOperands(2);
  std::array<Extended, kOperands> results{};
  std::size_t i = 0;
  ExtendedFlags chain = 0;
  for (auto _ : state) {
    ExtendedFlags own = 0;
    (ops->*Operation)(left[i], right[i], results[i], kFlags == Flags::chained ? chain : own);
    benchmark::DoNotOptimize(results[i]);
    benchmark::DoNotOptimize(own);
    i = (i + 1) % kOperands;
  }
  benchmark::DoNotOptimize(chain);
}

template <ExtendedOperation ExtendedOps::*Operation, Flags kFlags>
void software(benchmark::State& state) {
  runOperation<Operation, kFlags>(state, &softwareExtendedOps());
}
template <ExtendedOperation ExtendedOps::*Operation, Flags kFlags>
void hardware(benchmark::State& state) {
  runOperation<Operation, kFlags>(state, hardwareExtendedOps());
}

BENCHMARK(software<&ExtendedOps::multiply, Flags::chained>)->Name("softwareMultiply");
BENCHMARK(hardware<&ExtendedOps::multiply, Flags::chained>)->Name("hardwareMultiply");
BENCHMARK(software<&ExtendedOps::add, Flags::chained>)->Name("softwareAdd");
BENCHMARK(hardware<&ExtendedOps::add, Flags::chained>)->Name("hardwareAdd");
BENCHMARK(software<&ExtendedOps::divide, Flags::chained>)->Name("softwareDivide");
BENCHMARK(hardware<&ExtendedOps::divide, Flags::chained>)->Name("hardwareDivide");
BENCHMARK(software<&ExtendedOps::multiply, Flags::ownEach>)->Name("softwareMultiplyOwnFlags");
BENCHMARK(hardware<&ExtendedOps::multiply, Flags::ownEach>)->Name("hardwareMultiplyOwnFlags");
BENCHMARK(software<&ExtendedOps::add, Flags::ownEach>)->Name("softwareAddOwnFlags");
BENCHMARK(hardware<&ExtendedOps::add, Flags::ownEach>)->Name("hardwareAddOwnFlags");

}  // namespace
}  // namespace vornellumbrik
