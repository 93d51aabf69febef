// The web machine's tone: the pump, its stream, and the bell.
#include "platform/web/web_tone.h"

#include "platform/pc/bell.h"
#include "platform/web/web_host.h"

namespace vornellumbrik::platform {

// Sounds the bell for its periods, then ends the run itself and wakes the
// dialogue, which waits for it.
class WebTone::Bell final : public PeriodHandler {
 public:
  Bell(ToneClock& clock, WebDoorbell& doorbell) : clock_(clock), doorbell_(doorbell) {}
  void ring() {
    calls_ = 0;
    done_ = false;
  }
  void onPeriod() override {
    if (++calls_ <= kBellPeriods) return;
    clock_.speakerOff();
    clock_.stopPeriodicTimer();
    done_ = true;
    doorbell_.ring();
  }
  bool done() const { return done_; }

 private:
  ToneClock& clock_;
  WebDoorbell& doorbell_;
  std::uint32_t calls_ = 0;
  bool done_ = true;
};

WebTone::WebTone(WebDoorbell& doorbell)
    : ToneClock(kToneSampleRate),
      doorbell_(doorbell),
      bell_(std::make_unique<Bell>(*this, doorbell)),
      period_(longestPeriod()) {}

WebTone::~WebTone() = default;

void WebTone::wakeDevice() {
  if (!closed_) web::tonePumpSoon();
}

void WebTone::pump() {
  if (closed_) return;
  if (takeCut()) {
    // What the device still holds of a cut tone is not played.
    web::toneCut();
    streaming_ = false;
  }
  for (;;) {
    if (!streaming_) {
      // Nothing to play: the pump sleeps until the timer starts again.
      if (!runWaiting()) return;
      restartStream();
      web::toneBeginStream();
      streaming_ = true;
      idlePeriods_ = 0;
    }
    const double ahead = web::toneSamplesAhead();
    if (ahead >= kLeadSamples) {
      web::tonePumpAfter((ahead - kLowWaterSamples) * 1000.0 / kToneSampleRate);
      return;
    }
    const Period period = runPeriod(period_);
    web::tonePush({period_.data(), period.samples});
    idlePeriods_ = period.begun ? 0 : idlePeriods_ + 1;
    if (idlePeriods_ > kToneLingerPeriods) {
      web::toneEndStream();
      streaming_ = false;
    }
    if (doorbell_.ringPending()) {
      // The period may have ended a wait of the dialogue's: it runs first.
      web::tonePumpSoon();
      return;
    }
  }
}

void WebTone::beep() {
  bell_->ring();
  setToneDivisor(kBellDivisor);
  speakerOn();
  startPeriodicTimer(kCountsPerPeriod, *bell_);
  while (!bell_->done() && !closed_) doorbell_.wait();
}

void WebTone::close() {
  if (closed_) return;
  stopPeriodicTimer();
  speakerOff();
  pump();  // the cut, carried out
  closed_ = true;
}

}  // namespace vornellumbrik::platform
