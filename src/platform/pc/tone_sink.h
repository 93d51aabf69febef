// A sound device that takes the samples the tone device pushes, on the tone
// device's thread: ALSA's, waveOut. A device that asks for its samples
// instead (an audio callback) pulls them from the tone device itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace vornellumbrik::platform {

// What the tone device needs to know of a sound device, pushed to or pulled
// from.
struct SinkFormat {
  std::uint64_t bufferFrames = 0;  // what the device holds at most
  std::uint32_t leadSamples = 0;   // the silence it wants ahead of a run from idle
  // How much of that lead it can do without: how long the silence after a
  // run may wait to be handed over, in case a run follows at once.
  std::uint32_t holdSamples = 0;
};

class PushSink {
 public:
  enum class Written {
    all,        // every sample taken
    afterLead,  // every sample taken, after a restart of the device behind a new lead
    failed,     // the device is lost: give it up
  };

  // Hands the device back; what it still holds is not played.
  virtual ~PushSink() = default;

  virtual SinkFormat format() const = 0;
  // A fresh stream: what the device holds is dropped and it is ready for
  // the lead. False: the device is lost.
  virtual bool restart() = 0;
  // What the device still holds is not played.
  virtual void drop() = 0;
  // Queues `samples` behind what the device holds. `lead`: they are the
  // lead itself, which needs no new lead of its own after a restart.
  virtual Written write(std::span<const std::int16_t> samples, bool lead) = 0;
};

// What a sink is opened with, on the tone device's thread.
struct SinkRequest {
  std::uint32_t sampleRate = 0;
  std::uint32_t longestPeriod = 0;  // the most samples one write of a period holds
  // Set when the tone device closes: a write that waits for the device
  // gives up waiting.
  const std::atomic<bool>* closing = nullptr;
};

// Opens the device; null when there is none.
using SinkOpener = std::function<std::unique_ptr<PushSink>(const SinkRequest&)>;

}  // namespace vornellumbrik::platform
