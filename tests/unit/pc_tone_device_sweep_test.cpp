// The error tone's sweeps through the tone device, the dialogue's thread made
// late on purpose after its waits (as on a machine whose processors are all
// busy), into a device that can wait for it as long as it takes: however
// late the dialogue within the linger after a run, the device gets every
// sample of the sweeps, each tone in its place, with no gap and nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime.h"
#include "dialogue/error_tone.h"
#include "platform/memory/memory_machine.h"
#include "platform/pc/period_clock.h"
#include "platform/pc/square_wave.h"
#include "platform/pc/tone_device.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kToneLine = 60;
constexpr int kSweeps = 2;

using Steady = std::chrono::steady_clock;

// A doorbell on an atomic counter, its waits followed now and then by a
// delay of up to 6 ms, in a fixed pseudo-random order. It notes how long
// after a ring the dialogue's thread came at the latest, its own delays
// included.
class LateDoorbell final : public Doorbell {
 public:
  void ring() override {
    rungAt_.store(Steady::now().time_since_epoch().count(), std::memory_order_seq_cst);
    rings_.fetch_add(1, std::memory_order_seq_cst);
    rings_.notify_one();
  }
  void wait() override {
    rings_.wait(seen_, std::memory_order_seq_cst);
    seen_ = rings_.load(std::memory_order_seq_cst);
    const Steady::duration late = Steady::now().time_since_epoch() -
                                  Steady::duration(rungAt_.load(std::memory_order_seq_cst));
    latest_ = std::max(latest_, late);
    state_ = state_ * 1'103'515'245U + 12'345U;
    const std::uint32_t draw = (state_ >> 16) % 64;
    if (draw < 12) std::this_thread::sleep_for(std::chrono::microseconds(500 * draw));
  }
  Steady::duration latest() const { return latest_; }

 private:
  std::atomic<Steady::rep> rungAt_{0};
  Steady::duration latest_{};
  std::atomic<std::uint32_t> rings_{0};
  std::uint32_t seen_ = 0;
  std::uint32_t state_ = 1;
};

struct Samples {
  std::mutex mutex;
  std::vector<std::int16_t> all;
};

class CollectingSink final : public PushSink {
 public:
  CollectingSink(std::shared_ptr<Samples> samples, SinkFormat format)
      : samples_(std::move(samples)), format_(format) {}
  SinkFormat format() const override { return format_; }
  bool restart() override { return true; }
  void drop() override {}
  Written write(std::span<const std::int16_t> samples, bool) override {
    std::lock_guard lock(samples_->mutex);
    samples_->all.insert(samples_->all.end(), samples.begin(), samples.end());
    return Written::all;
  }

 private:
  std::shared_ptr<Samples> samples_;
  SinkFormat format_;
};

// What the sweeps sound period by period on the PC: the divisor of each
// period, or 0 for silence.
std::vector<std::uint16_t> referencePeriods() {
  MemoryMachine machine;
  Runtime runtime(machine.platform());
  for (int i = 0; i < kSweeps; ++i) playErrorTone(runtime, kToneLine);
  runtime.tones.waitForSilence();
  return machine.timer.periods();
}

// The periods rendered as the tone clock renders each period.
std::vector<std::int16_t> rendered(const std::vector<std::uint16_t>& periods) {
  PeriodClock clock(kToneSampleRate, kCountsPerPeriod);
  SquareWave wave(kToneSampleRate);
  std::vector<std::int16_t> samples;
  for (const std::uint16_t divisor : periods) {
    const std::size_t at = samples.size();
    samples.resize(at + clock.nextPeriodSamples());
    wave.setDivisor(divisor);
    wave.render(samples.data() + at, samples.size() - at, divisor != 0);
  }
  return samples;
}

// Where `played` leaves the sound of `periods` (both from their first
// sample heard): the period, the divisor it should have had and the one it
// was played with, for this period and the few after it.
std::string whereItDiffers(const std::vector<std::uint16_t>& periods,
                           const std::vector<std::int16_t>& played) {
  PeriodClock clock(kToneSampleRate, kCountsPerPeriod);
  SquareWave wave(kToneSampleRate);
  std::vector<std::int16_t> out(PeriodClock(kToneSampleRate, kCountsPerPeriod).nextPeriodSamples() +
                                1);
  std::size_t at = 0;
  std::size_t first = 0;
  while (first < periods.size() && periods[first] == 0) {
    clock.nextPeriodSamples();
    ++first;
  }
  std::ostringstream said;
  int reported = 0;
  for (std::size_t p = first; p < periods.size() && reported < 4; ++p) {
    const std::uint32_t count = clock.nextPeriodSamples();
    const auto renders = [&](SquareWave w, std::uint16_t divisor) {
      w.setDivisor(divisor);
      w.render(out.data(), count, divisor != 0);
      return at + count <= played.size() &&
             std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count),
                        played.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (reported == 0 && renders(wave, periods[p])) {
      wave.setDivisor(periods[p]);
      wave.render(out.data(), count, periods[p] != 0);
      at += count;
      continue;
    }
    // The divisor this period was played with, among the sweep's.
    std::optional<std::uint16_t> playedWith;
    for (const std::uint16_t divisor : periods) {
      if (renders(wave, divisor)) {
        playedWith = divisor;
        break;
      }
    }
    said << "period " << p << " (sample " << at << "): divisor " << periods[p] << ", played ";
    if (playedWith) {
      said << *playedWith;
    } else {
      said << "with none of the sweep's";
    }
    said << "; ";
    const std::uint16_t divisor = playedWith.value_or(periods[p]);
    wave.setDivisor(divisor);
    wave.render(out.data(), count, divisor != 0);
    at += count;
    ++reported;
  }
  return said.str();
}

std::vector<std::int16_t> soundOf(const std::vector<std::int16_t>& s) {
  const auto first = std::find_if(s.begin(), s.end(), [](auto x) { return x != 0; });
  const auto last = std::find_if(s.rbegin(), s.rend(), [](auto x) { return x != 0; });
  if (first == s.end()) return {};
  return {first, last.base()};
}

TEST(ToneDeviceSweep, ALateDialogueStillGivesTheDeviceEverySampleOfTheSweeps) {
  const std::vector<std::uint16_t> periods = referencePeriods();
  const std::vector<std::int16_t> expected = soundOf(rendered(periods));
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kSweeps) * 39'629);

  auto samples = std::make_shared<Samples>();
  // A lead of 10 s, nearly all of which the silence after a run may wait.
  const SinkFormat format{.bufferFrames = 480'000, .leadSamples = 480'000, .holdSamples = 470'000};
  // A device never given up: the sink takes what it is given at once, and a
  // loaded machine's stall of the device's thread is not a device that hangs.
  ToneDevice device(
      [&](const SinkRequest&) -> std::unique_ptr<PushSink> {
        return std::make_unique<CollectingSink>(samples, format);
      },
      std::make_unique<SteadyToneHost>(), TonePatience{.open = 1min, .call = 1min});
  MemoryMachine machine;
  LateDoorbell doorbell;
  const Platform platform{machine.screen, machine.keyboard, machine.streams, machine.printer,
                          device,         device,           doorbell,        machine.process};
  Runtime runtime(platform);
  for (int i = 0; i < kSweeps; ++i) playErrorTone(runtime, kToneLine);
  runtime.tones.waitForSilence();
  device.close();
  // A dialogue held back longer than the linger comes to a stream gone idle,
  // and its tone starts a fresh one after a new lead, as it must: a gap this
  // test cannot tell from a fault. Only a machine stalled for most of the linger does that.
  constexpr auto kLinger = kToneLingerPeriods * periodStart(1, kCountsPerPeriod);
  if (doorbell.latest() > kLinger * 3 / 4) {
    GTEST_SKIP() << "the dialogue's thread was held back "
                 << std::chrono::duration_cast<std::chrono::milliseconds>(doorbell.latest()).count()
                 << " ms after a ring, longer than the linger";
  }

  std::lock_guard lock(samples->mutex);
  const std::vector<std::int16_t> played = soundOf(samples->all);
  EXPECT_EQ(std::count(played.begin(), played.end(), std::int16_t{0}), 0) << "silence inside";
  ASSERT_EQ(played.size(), expected.size());
  const auto difference = std::mismatch(played.begin(), played.end(), expected.begin());
  EXPECT_EQ(difference.first, played.end())
      << "differs from sample " << (difference.first - played.begin()) << ": "
      << whereItDiffers(periods, played);
}

}  // namespace
}  // namespace vornellumbrik::platform
