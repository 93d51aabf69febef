// The PC's tone generator and periodic timer on a sound device, whatever the
// device: the tone clock, the stream every device plays (ToneStream), and
// what drives the stream.
//
// A device that takes pushed samples (PushSink: ALSA, waveOut) is driven by
// the tone device's own thread, which starts at the first tone (or a
// prepare()) and opens the device itself, so that the dialogue never waits
// for a sound configuration to be read, and a run that plays no tone opens
// nothing. A device that asks for its samples (an audio callback: SDL's, a
// web page's audio worklet) pulls them with render() on its own thread.
//
// Wherever there is no device (none could be opened, or the one there was
// failed and was given up, even in the middle of a run) the silent timer runs
// the clock: the same loop and the same stream with nothing to hand the
// samples to, so that every tone keeps its length, the dialogue waits for it
// as for a sounding one, and nothing is heard.
//
// A device may also hang rather than fail: a sound server that stops
// answering, a file or pipe behind the device that nobody reads. So a watch
// keeps an eye on the device's side: a call into a pushed device that has
// not returned within its patience, or a pulled device that has asked for no
// samples within its patience while a tone waits, is given up, and the watch
// runs the silent timer in its place. The thread caught in the device is
// left to it: it holds on to what it still needs, and ends at once should
// the call ever return. The end waits for the device's side no longer than
// that patience either.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "platform/pc/tone_clock.h"
#include "platform/pc/tone_host.h"
#include "platform/pc/tone_sink.h"
#include "platform/pc/tone_stream.h"

namespace vornellumbrik::platform {

// What the device is doing, for a diagnosis or a measurement.
struct ToneDeviceReport {
  bool opened = false;             // the device is open, or it was found that there is none
  bool sound = false;              // a sound device plays; false: the silent timer
  bool givenUp = false;            // a device hung and was given up
  std::uint32_t sampleRate = 0;    // samples a second the timer counts in
  std::uint64_t bufferFrames = 0;  // the device's buffer
  std::uint64_t leadFrames = 0;    // silence handed over ahead of a run that starts from idle
  // From the latest start of the timer to the hand-over of the first samples
  // of its first period to the device (to the first period's handler call on
  // the silent timer); negative before the first run.
  std::chrono::nanoseconds startLatency{-1};
  // When that hand-over was done.
  std::chrono::steady_clock::time_point startHandedOverAt{};
};

// How long a device may keep the tone device waiting before it is given up.
struct TonePatience {
  // To open (a pulled device: from the first tone that waits for it to its
  // first ask for samples). A sound server that has to start first may take
  // a while.
  std::chrono::milliseconds open{1000};
  // Any other call into a pushed device; a pulled device between two asks
  // while a tone waits. The device holds a lead of tens of milliseconds: one
  // that takes nothing for this long is not playing.
  std::chrono::milliseconds call{250};
};

class ToneDevice : public ToneClock {
 public:
  // Pushes the samples into the sink that `openSink` opens on the device's
  // thread (null: the silent timer).
  explicit ToneDevice(SinkOpener openSink,
                      std::unique_ptr<ToneHost> host = std::make_unique<SteadyToneHost>(),
                      TonePatience patience = {});
  ~ToneDevice() override;
  ToneDevice(const ToneDevice&) = delete;
  ToneDevice& operator=(const ToneDevice&) = delete;

  // Starts the device's thread, which opens the device, now rather than at
  // the first tone; returns at once. The first tone then sounds without
  // waiting for the device to open. Nothing for a device that pulls.
  void prepare();
  // Cuts any sound at once and hands the device and the threads back, waiting
  // for a device that hangs no longer than its patience. Calls after it
  // change nothing.
  virtual void close();
  ToneDeviceReport report() const;

 protected:
  struct Pulled {};
  // A device whose callback pulls the samples with render(); a thread only
  // to watch it, and for the silent timer.
  explicit ToneDevice(Pulled, std::unique_ptr<ToneHost> host = std::make_unique<SteadyToneHost>(),
                      TonePatience patience = {});

  // A device that pulls: ----------------------------------------------------

  // Its device is open and about to ask for samples: from now on it pulls
  // them, no other thread drives the stream. False when the device has been
  // given up meanwhile (it took too long to open): it is not to be used.
  bool pullStarted(SinkFormat format);
  // The samples of `out`, on the callback's thread. Returns how many at its
  // end are silence because nothing plays (the stream is idle).
  std::size_t render(std::span<std::int16_t> out);
  // Its device is closed: no render() is in progress, and none comes.
  void pullEnded();
  // No device can be had: the silent timer runs the clock from now on.
  void runSilently();
  // The timer was started, stopped or released while neither the callback
  // nor the silent timer serves the clock: a device that pulls opens its
  // device if a run waits.
  virtual void deviceWanted() {}
  // The device asked for nothing within its patience while a tone waited,
  // and the silent timer runs the clock in its place; on the watch's thread.
  // The device hangs: whatever waits for its thread (closing it) would hang
  // as well.
  virtual void deviceGivenUp() {}

 private:
  struct Hold;

  void wakeDevice() final;
  void startThreads();
  bool runPushed(const std::shared_ptr<Hold>& hold);
  bool runLoop(std::shared_ptr<Hold> hold);
  bool handOver(const std::shared_ptr<Hold>& hold, std::span<const std::int16_t> samples, bool lead,
                bool& lost);
  void noteFormat(SinkFormat format);
  void noteHandedOver();
  void pace(bool on);
  void markBusy(bool busy);
  void runWatch();
  bool pushedHangs();
  void takeOverPushed();
  void takeOverPulled(bool hung);
  void wakeWatch();
  void endPushedThread();
  template <typename Call>
  static bool callDevice(Hold& hold, Call call);

  const SinkOpener openSink_;
  const bool pulled_;
  const std::unique_ptr<ToneHost> host_;
  const TonePatience patience_;
  ToneStream stream_;  // driven by one side at a time: a thread, or the callback
  bool pacing_ = false;

  std::mutex startMutex_;  // guards the start of the threads against close
  std::thread thread_;     // a pushed device's thread, or the silent timer with no device
  std::thread watch_;      // the watch, then the silent timer in a given-up device's place
  std::atomic<bool> started_{false};
  std::atomic<bool> quit_{false};
  std::shared_ptr<Hold> hold_;  // a pushed device's, shared with its thread

  // The watch's: woken when the device's side comes to be expected to make
  // progress (a pushed device's thread busy, a run waiting for a pulled one).
  std::mutex watchMutex_;
  std::condition_variable watchWake_;
  std::atomic<bool> watchAsleep_{false};
  std::atomic<bool> busy_{false};  // a pushed device's thread opens or streams
  std::atomic<bool> silentWanted_{false};
  std::atomic<bool> nothingToWatch_{false};  // a pushed device's thread found no device

  // A pulled device's, against the watch.
  std::mutex pullMutex_;
  std::atomic<bool> pullOpen_{false};
  std::atomic<std::uint64_t> renders_{0};
  std::atomic<bool> rendering_{false};
  std::atomic<bool> pullOver_{false};  // the watch drives the stream: no more pulling
  std::atomic<bool> givenUp_{false};   // a device hung

  std::atomic<bool> opened_{false};
  std::atomic<bool> sound_{false};
  std::atomic<std::uint64_t> bufferFrames_{0};
  std::atomic<std::uint32_t> leadFrames_{0};
  std::atomic<std::int64_t> startLatency_{-1};
  std::atomic<std::int64_t> handedOverAt_{0};

  // The callback's own: what it has still to hand over of the last step.
  std::span<const std::int16_t> pending_;
  bool leadPending_ = false;
};

}  // namespace vornellumbrik::platform
