// The stream of samples a sound device plays for the PC's tone clock, as one
// state machine that every device drives: whether its samples are pushed
// from a thread of the device's own or pulled by the system's audio callback,
// it asks the stream what comes next and carries that out.
//
// A run of the timer that starts from idle begins a fresh stream: first a
// lead of silence, so that a late turn of the device's side does not starve
// the device, then the run's periods, each one no sooner than it falls due
// on the monotonic clock (PeriodPacer), so that the dialogue has the real
// length of a period to queue its next tone, as on the PC, however much the
// device would take at once. After the run the stream goes on with silence
// for a while (a run starting then joins it at once, with no new lead), then
// it is idle: nothing to play, and the device's side may sleep.
//
// The silence that follows the end of a run is handed to a sound device no
// sooner than it must be, as long as the device's lead lasts: until then it
// is written ahead only here. A run that begins meanwhile takes its place,
// so that it joins the run before without a gap. That run ended only because
// the dialogue's thread came late to queue its next tone (on a loaded
// machine a woken thread may wait for a processor for tens of milliseconds,
// where the PC's timer interrupt is never late), and the dialogue's late
// tone sounds where it would have sounded had it come in time. The time it
// came late by is taken from the lead and gained back as after a late turn
// of the device's side; the dialogue's own timing is unchanged.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/pc/period_pacer.h"
#include "platform/pc/tone_clock.h"

namespace vornellumbrik::platform {

// The samples a second of every sound device, 16-bit mono.
inline constexpr std::uint32_t kToneSampleRate = 48'000;
// The least lead of silence ahead of a run from idle: 10 ms.
inline constexpr std::uint32_t kToneLeadSamples = kToneSampleRate / 100;
// The silence after a run before the stream goes idle: about a quarter of a
// second.
inline constexpr std::uint32_t kToneLingerPeriods = 150;

class ToneStream {
 public:
  using Clock = std::chrono::steady_clock;

  // What the device asks of the stream.
  struct Shape {
    std::uint32_t leadSamples = 0;    // the silence ahead of a run from idle
    std::uint32_t lingerPeriods = 0;  // the silent periods after a run
    // How long the silence after a run may be held back: what of the lead
    // the device can do without (see above).
    std::uint32_t holdSamples = 0;
  };
  // No sound device: nothing to lead with, to play out or to hold back.
  static constexpr Shape silent() { return {}; }
  // A sound device that holds `leadSamples` ahead of what it plays, and can
  // wait `holdSamples` of them for what comes next.
  static constexpr Shape forDevice(std::uint32_t leadSamples, std::uint32_t holdSamples) {
    return {leadSamples, kToneLingerPeriods, holdSamples};
  }

  // What the device is to do next.
  struct Step {
    enum class Kind {
      idle,   // nothing plays: sleep until woken (a pulled device plays silence)
      drop,   // the dialogue cut the tone off: what the device holds is not played
      begin,  // a fresh stream, led by `samples` of silence
      wait,   // the next period falls due at `until`: ask again then, or when woken
      play,   // `samples`, the period now beginning
    };
    Kind kind = Kind::idle;
    Clock::time_point until{};
    std::span<const std::int16_t> samples;
    bool begun = false;  // play: the period belongs to a run of the timer
  };

  // The device's side of `clock`, which must outlive the stream.
  explicit ToneStream(ToneClock& clock);

  // The device's side, on one thread at a time (or while nothing drives the
  // stream): ---------------------------------------------------------------

  // The device changed (opened, given up): the lead counts from the next
  // stream on, the linger at once.
  void reshape(Shape shape);
  // The device starts afresh: whatever the stream was doing, it is idle.
  void reset();
  // What to do now. Every step is carried out before the next is asked for.
  Step next(Clock::time_point now);
  // Whether the dialogue has cut the tone off since the last look: the
  // stream has ended, and what the device still holds of it is to be
  // dropped. next() looks too; a pulled device looks before it hands over
  // what it holds of the last step.
  bool takeDrop();
  // A device that pulls hands the lead over piece by piece: the run's period
  // 0 falls due when the last piece is gone, not when it next asks.
  void leadHandedOver(Clock::time_point now);
  // The device had to start its stream again and was given a new lead: the
  // time the stream lost is not to be gained back.
  void leadRestored() { pacer_.leadRestored(); }

 private:
  // A silent period after a run, not yet handed over: its length, and when
  // the device needs it.
  struct Held {
    std::uint32_t samples;
    Clock::time_point by;
  };

  // How much longer than its time a period can wait to be handed over.
  std::chrono::nanoseconds room() const;
  Step play(std::span<const std::int16_t> samples, bool begun);
  Step handOverHeld();

  ToneClock& clock_;
  Shape shape_;
  std::vector<std::int16_t> lead_;     // silence, as long as the lead
  std::vector<std::int16_t> period_;   // the samples of the period under way
  std::vector<std::int16_t> silence_;  // as long as the longest period
  PeriodPacer pacer_;
  bool streaming_ = false;
  bool leadOut_ = false;  // the lead handed out; the run's period 0 falls due when it is gone
  bool dueKnown_ = false;
  Clock::time_point due_{};
  std::uint32_t idlePeriods_ = 0;
  std::deque<Held> held_;            // in the order they were run
  bool playedOut_ = false;           // the linger is over: what is held goes, then idle
  bool periodWaits_ = false;         // period_ is to be played once what is held has gone
  std::uint32_t periodSamples_ = 0;  // ... its length
  bool periodBegun_ = false;         // ... and whether it belongs to a run
};

}  // namespace vornellumbrik::platform
