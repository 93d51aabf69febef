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
// the clock: the same thread and the same stream with nothing to hand the
// samples to, so that every tone keeps its length, the dialogue waits for it
// as for a sounding one, and nothing is heard.
#pragma once

#include <atomic>
#include <chrono>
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

class ToneDevice : public ToneClock {
 public:
  // Pushes the samples into the sink that `openSink` opens on the device's
  // thread (null: the silent timer).
  explicit ToneDevice(SinkOpener openSink,
                      std::unique_ptr<ToneHost> host = std::make_unique<SteadyToneHost>());
  ~ToneDevice() override;
  ToneDevice(const ToneDevice&) = delete;
  ToneDevice& operator=(const ToneDevice&) = delete;

  // Starts the device's thread, which opens the device, now rather than at
  // the first tone; returns at once. The first tone then sounds without
  // waiting for the device to open. Nothing for a device that pulls.
  void prepare();
  // Cuts any sound at once and hands the device and the thread back. Calls
  // after it change nothing.
  virtual void close();
  ToneDeviceReport report() const;

 protected:
  struct Pulled {};
  // A device whose callback pulls the samples with render(); a thread only
  // for the silent timer (runSilently()).
  explicit ToneDevice(Pulled, std::unique_ptr<ToneHost> host = std::make_unique<SteadyToneHost>());

  // A device that pulls: ----------------------------------------------------

  // Its device is open and about to ask for samples: from now on it pulls
  // them, no other thread drives the stream.
  void pullStarted(SinkFormat format);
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

 private:
  void wakeDevice() final;
  void startThread();
  void runThread();
  void openSink();
  void handOver(std::span<const std::int16_t> samples, bool lead);
  void giveUp();
  void noteFormat(SinkFormat format);
  void noteHandedOver();

  const SinkOpener openSink_;
  const bool pulled_;
  const std::unique_ptr<ToneHost> host_;
  ToneStream stream_;  // driven by one side at a time: the thread, or the callback

  std::mutex startMutex_;  // guards the start of the thread against close
  std::thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<bool> quit_{false};
  std::unique_ptr<PushSink> sink_;  // the thread's own; null: the silent timer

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
