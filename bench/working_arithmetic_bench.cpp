// The dialogue's own arithmetic on each path: the statement W1 = U1 * k / S as
// it computes it, every stored value widened, each operator with its fatal
// conditions checked, the assignment rounded to a single.
#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "numeric/arithmetic.h"

namespace vornellumbrik {
namespace {

constexpr std::size_t kValues = 1024;

std::array<float, kValues> randomValues(std::uint32_t seed, float low, float high) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> distribution(low, high);
  std::array<float, kValues> values{};
  for (float& v : values) v = distribution(random);
  return values;
}

void statement(benchmark::State& state, ArithmeticPath path) {
  if (path == ArithmeticPath::hardware && hardwareExtendedOps() == nullptr) {
    state.SkipWithError("no x87 unit on this CPU");
    return;
  }
  const ArithmeticInUse inUse(path);
  const auto u1 = randomValues(1, 100.0F, 400.0F);
  const auto k = randomValues(2, 30.0F, 60.0F);
  const auto s = randomValues(3, 1.0F, 20.0F);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(storeSingle(Working(u1[i]) * k[i] / s[i]));
    i = (i + 1) % kValues;
  }
}

BENCHMARK_CAPTURE(statement, x87, ArithmeticPath::hardware);
BENCHMARK_CAPTURE(statement, software, ArithmeticPath::software);

}  // namespace
}  // namespace vornellumbrik
