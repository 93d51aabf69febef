// The PC's tone generator and periodic timer on a sample clock: what every
// sound device shares, whether an audio thread of its own writes the samples
// or the system's audio callback asks for them. The device asks for one
// period at a time: the clock runs the period handler for it, then renders
// that period's samples with the generator as the handler left it, so tone
// lengths are exact to the sample whatever the scheduler does.
//
// The dialogue holds the handler off with a flag handshake: it raises `held`
// and waits for a handler call in progress to finish; the device's side
// raises `inHandler`, and skips the call when it sees `held`, running it at
// the next period. Both flags are sequentially consistent, so one side always
// sees the other. The device's side never waits for the dialogue.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <thread>

#include "platform/pc/period_clock.h"
#include "platform/pc/square_wave.h"
#include "platform/tone_generator.h"

namespace vornellumbrik::platform {

class ToneClock : public ToneGenerator, public PeriodicTimer {
 public:
  // Any thread.
  void setToneDivisor(std::uint16_t divisor) final;
  void speakerOn() final;
  void speakerOff() final;

  void startPeriodicTimer(std::uint16_t countsPerPeriod, PeriodHandler& handler) final;
  void stopPeriodicTimer() final;
  void holdOff() final;
  void release() final;
  // The operating system keeps the time of day by itself.
  void passClockTick() final {}

  // One period as the device's side gets it. `begun`: the generator's state
  // belonged to a run of the timer; false before the first handler call of a
  // run (the speaker may still be on, with the divisor of the run before)
  // and after its end, and the samples are then silence.
  // `runs`: the run goes on after the period (false once the handler has
  // ended it, and while no run is under way). `silent`: its samples are
  // silence.
  struct Period {
    std::uint32_t samples = 0;
    bool begun = false;
    bool runs = false;
    bool silent = true;
  };

  // The device's side, on one thread at a time: -------------------------

  // Whether there is a run to play: the timer started and not held off.
  bool runWaiting() const;
  // Whether the dialogue holds the handler off just now.
  bool heldOff() const { return held_.load(std::memory_order_seq_cst); }
  // Whether the dialogue has cut the tone off since the last call: what the
  // device still holds of it is then to be dropped.
  bool takeCut();
  // A fresh stream: period 0 of the time base begins at its next sample.
  void restartStream();
  // When the period that runPeriod runs next begins, after the stream's start.
  std::chrono::nanoseconds nextPeriodStart() const;
  // The period now beginning: the handler's call for it (with the handshake),
  // then its samples into `out`, which holds at least longestPeriod().
  // A hold-off that comes while the call is under way defers the call to the
  // next period, which makes it up.
  Period runPeriod(std::span<std::int16_t> out);
  // The same, unless the dialogue holds the handler off at the call, or
  // (`mayBegin` false) the call would be the first of a run: then nothing is
  // run, and the device looks again (the dialogue may hold off, or start a
  // run, between a look at heldOff() or runWaiting() and the call).
  std::optional<Period> runPeriodUnlessHeld(std::span<std::int16_t> out, bool mayBegin = true);
  // The last `periods` periods run are taken back, as silence no run was
  // under way in: the next runPeriod begins where the first of them began.
  void takeBackPeriods(std::uint32_t periods) { clock_.takeBack(periods); }
  // The most samples one period can have.
  std::uint32_t longestPeriod() const { return longestPeriod_; }
  // When the timer last started; only the first time it is asked after that
  // start, so that a device can measure how soon it sounded.
  std::optional<std::chrono::steady_clock::time_point> takeRunStart();

 protected:
  explicit ToneClock(std::uint32_t sampleRate);
  // The device's side may sleep while nothing plays: it is woken after a
  // start, a stop from the dialogue and a release.
  virtual void wakeDevice() = 0;

 private:
  std::optional<Period> run(std::span<std::int16_t> out, bool deferWhenHeld, bool mayBegin);
  std::optional<bool> runHandler(bool deferWhenHeld, bool mayBegin);
  void waitForHandlerCall() const;

  const std::uint32_t sampleRate_;
  const std::uint32_t longestPeriod_;

  std::atomic<std::uint16_t> divisor_{0};
  std::atomic<bool> speaker_{false};
  std::atomic<std::uint16_t> countsPerPeriod_;
  std::atomic<PeriodHandler*> handler_{nullptr};
  std::atomic<bool> begun_{false};  // the handler has been called in the run under way
  std::atomic<bool> held_{false};
  std::atomic<bool> inHandler_{false};
  std::atomic<std::thread::id> handlerThread_{};
  std::atomic<bool> cut_{false};
  std::atomic<std::int64_t> startedAt_{0};
  std::atomic<bool> measureStart_{false};

  // The device's side's own.
  std::uint16_t clockCounts_;
  PeriodClock clock_;
  SquareWave wave_;
  std::uint32_t deferred_ = 0;
};

}  // namespace vornellumbrik::platform
