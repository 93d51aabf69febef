// The tone generator and the periodic timer of the web machine, on the PC's
// tone clock. There is no thread to run the periods on: the host calls the
// tone pump, which runs the clock period by period, each handler call
// before its period's samples, and hands the samples to the host's stream,
// so that every tone is exact to the sample. The stream is the sound
// device's (an AudioWorklet on the page, once a key has been pressed, as
// browsers allow sound only after a gesture), whose sample clock then paces
// the periods; before that, and under Node.js, the host's clock counts the
// samples off and nothing is heard, as the silent timer does without a
// sound device.
//
// The pump keeps the stream a little ahead of what has been played (the
// lead), and gives way to the dialogue after every period that woke it:
// the dialogue has queued its next tone before the next period is run, as
// on the PC, and a run of tones joins without a gap. Unlike the stream of
// the other devices (pc/tone_stream), which runs each period no sooner than
// it falls due on the monotonic clock, the pump is paced by the device's
// samples alone: a browser's timers are coarser (4 ms) than a period
// (1.7 ms), and the dialogue's turn between periods is had by giving way.
// A device whose clock stands still (a suspended audio context) is the
// host's to give up: its clock then counts the samples off instead, and the
// pump runs on (docs/web.md).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pc/tone_clock.h"
#include "platform/pc/tone_stream.h"
#include "platform/web/web_doorbell.h"

namespace vornellumbrik::platform {

class WebTone final : public ToneClock {
 public:
  explicit WebTone(WebDoorbell& doorbell);
  ~WebTone() override;
  WebTone(const WebTone&) = delete;
  WebTone& operator=(const WebTone&) = delete;

  // The host's call: the periods that fit into the lead.
  void pump();
  // The dialogue's thread: the PC BIOS's bell, 896 Hz (divisor 0533h) for
  // 31/64 s; returns when it has sounded. Only while the timer is not running.
  void beep();
  // Cuts any sound; the pump does nothing from now on.
  void close();

  // The lead: how far the stream is kept ahead of what has been played, and
  // how far it may run down before the pump tops it up again.
  static constexpr double kLeadSamples = 0.060 * kToneSampleRate;
  static constexpr double kLowWaterSamples = 0.035 * kToneSampleRate;

 private:
  void wakeDevice() override;

  class Bell;

  WebDoorbell& doorbell_;
  const std::unique_ptr<Bell> bell_;
  std::vector<std::int16_t> period_;
  bool streaming_ = false;
  bool closed_ = false;
  std::uint32_t idlePeriods_ = 0;
};

}  // namespace vornellumbrik::platform
