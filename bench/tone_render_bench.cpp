// What the audio thread costs: rendering one period of the square wave (ns
// per sample), and one call of the tone sequencer (ns per period) while it
// plays tones of one tick (33 periods) one after the other.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "console/key_watcher.h"
#include "console/tone_output.h"
#include "platform/pc/period_clock.h"
#include "platform/pc/square_wave.h"
#include "platform/pc/tone_stream.h"

namespace vornellumbrik {
namespace {

void renderPeriods(benchmark::State& state) {
  platform::PeriodClock clock(platform::kToneSampleRate, platform::kCountsPerPeriod);
  platform::SquareWave wave(platform::kToneSampleRate);
  std::array<std::int16_t, 128> samples{};
  std::uint16_t divisor = 596;
  std::int64_t rendered = 0;
  for (auto _ : state) {
    const std::uint32_t count = clock.nextPeriodSamples();
    wave.setDivisor(divisor);
    wave.render(samples.data(), count, true);
    benchmark::DoNotOptimize(samples.data());
    benchmark::ClobberMemory();
    rendered += count;
    // A new tone every 8 periods, as in the middle of the sweep.
    if ((clock.periodsBegun() & 7U) == 0)
      divisor = divisor == 2982 ? 596 : static_cast<std::uint16_t>(divisor + 6);
  }
  state.SetItemsProcessed(rendered);
  state.counters["ns_per_sample"] = benchmark::Counter(
      static_cast<double>(rendered), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(renderPeriods);

class NoGenerator final : public platform::ToneGenerator {
 public:
  void setToneDivisor(std::uint16_t divisor) override { benchmark::DoNotOptimize(divisor); }
  void speakerOn() override {}
  void speakerOff() override {}
};

class BenchTimer final : public platform::PeriodicTimer {
 public:
  void startPeriodicTimer(std::uint16_t, platform::PeriodHandler& handler) override {
    handler_ = &handler;
  }
  void stopPeriodicTimer() override { handler_ = nullptr; }
  void holdOff() override {}
  void release() override {}
  void passClockTick() override {}
  platform::PeriodHandler* handler_ = nullptr;
};

class NoKeyboard final : public platform::Keyboard {
 public:
  bool keyWaiting() override { return false; }
  platform::KeyPress readKey() override { return {}; }
  void discardTypeAhead() override {}
  void installWatcher(platform::KeyWatcherHook*) override {}
};

class NoDoorbell final : public platform::Doorbell {
 public:
  void ring() override {}
  void wait() override {}
};

void sequencerPeriods(benchmark::State& state) {
  NoGenerator generator;
  BenchTimer timer;
  NoKeyboard keyboard;
  NoDoorbell doorbell;
  KeyWatcher keyWatcher(keyboard, doorbell);
  ToneOutput tones(generator, timer, keyWatcher, doorbell);
  tones.reserveQueue();
  std::int16_t frequency = 2000;
  std::int64_t periods = 0;
  for (auto _ : state) {
    if ((tones.queuedCount() | tones.periodsLeft()) < 2) {
      state.PauseTiming();
      // The dialogue's side: the sweep's next tone, queued as soon as playTone
      // would stop waiting (not measured).
      tones.playTone(frequency, 1.0F);
      frequency = frequency == 400 ? 2000 : static_cast<std::int16_t>(frequency - 10);
      state.ResumeTiming();
    }
    timer.handler_->onPeriod();
    ++periods;
  }
  state.SetItemsProcessed(periods);
  tones.stopTones();
}
BENCHMARK(sequencerPeriods);

}  // namespace
}  // namespace vornellumbrik
