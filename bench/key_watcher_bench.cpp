// The cost of a check point when no key event is pending: what the dialogue
// pays at the start of every line.
#include <benchmark/benchmark.h>

#include "console/key_watcher.h"

namespace vornellumbrik {
namespace {

class IdleKeyboard final : public platform::Keyboard {
 public:
  bool keyWaiting() override { return false; }
  platform::KeyPress readKey() override { return {}; }
  void discardTypeAhead() override {}
  void installWatcher(platform::KeyWatcherHook*) override {}
};

class IdleDoorbell final : public platform::Doorbell {
 public:
  void ring() override {}
  void wait() override {}
};

void pollBreakIdle(benchmark::State& state) {
  IdleKeyboard keyboard;
  IdleDoorbell doorbell;
  KeyWatcher events(keyboard, doorbell);
  events.pollBreak(0);  // installs the watcher
  std::uint16_t line = 0;
  for (auto _ : state) {
    events.pollBreak(line);
    line = static_cast<std::uint16_t>(line + 10);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(pollBreakIdle);

void checkKeyEventsIdle(benchmark::State& state) {
  IdleKeyboard keyboard;
  IdleDoorbell doorbell;
  KeyWatcher events(keyboard, doorbell);
  events.checkKeyEvents();
  for (auto _ : state) {
    events.checkKeyEvents();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(checkKeyEventsIdle);

// For scale: the bare atomic exchange the check is built on.
void bareExchange(benchmark::State& state) {
  std::atomic<std::uint8_t> flag{0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(flag.exchange(0, std::memory_order_acq_rel));
  }
}
BENCHMARK(bareExchange);

}  // namespace
}  // namespace vornellumbrik
