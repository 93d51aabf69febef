// waveOut as the tone device's sink.
#include "platform/win32/wave_out_tone.h"

// windows.h first: mmsystem.h builds on its types.
#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "platform/win32/owned_handle.h"
#include "platform/win32/waitable_timer_host.h"

namespace vornellumbrik::platform {
namespace {

// What waveOut is given ahead of a run from idle: 150 ms, of which the
// silence after a run can wait 140 ms for the dialogue's next tone
// (ToneStream). waveOut's own way to the sound card adds tens of
// milliseconds to any lead, and the lead must outlast a late turn of the
// device's thread, whose priority the system may not honour (wine does not):
// with 50 ms, one sweep in two broke on a machine whose processors were all
// busy; with 150 ms, none in twenty did.
constexpr std::uint32_t kLeadSamples = 15 * kToneLeadSamples;
constexpr std::uint32_t kHoldSamples = kLeadSamples - kToneLeadSamples;
// A block holds a period (or a piece of the lead, or of a longer period);
// enough of them for the lead and the periods behind it: about 220 ms of
// periods.
constexpr std::size_t kBlockSamples = 1024;
constexpr std::size_t kBlocks = 128;
constexpr DWORD kBlockWaitMs = 200;
constexpr int kBlockWaits = 5;  // a second without a block played: the device is given up

// The waveOut device and its ring of blocks, each prepared for the one write
// that fills it.
class WaveOutSink final : public PushSink {
 public:
  // The default device, 16-bit mono at the rate; null when there is none.
  static std::unique_ptr<WaveOutSink> open(const SinkRequest& request) {
    OwnedHandle done(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!done) return nullptr;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = request.sampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = request.sampleRate * 2;
    HWAVEOUT out = nullptr;
    if (::waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done.get()), 0,
                      CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      return nullptr;
    }
    return std::unique_ptr<WaveOutSink>(new WaveOutSink(
        out, std::move(done),
        kBlocks * ((std::uint64_t{kCountsPerPeriod} * request.sampleRate + kTimerClockHz - 1) /
                   kTimerClockHz)));
  }

  ~WaveOutSink() override {
    ::waveOutReset(out_);
    for (Block& b : blocks_) unprepare(b);
    ::waveOutClose(out_);
  }
  WaveOutSink(const WaveOutSink&) = delete;
  WaveOutSink& operator=(const WaveOutSink&) = delete;

  SinkFormat format() const override {
    return {
        .bufferFrames = bufferFrames_, .leadSamples = kLeadSamples, .holdSamples = kHoldSamples};
  }

  bool restart() override {
    drop();
    return true;
  }

  void drop() override { ::waveOutReset(out_); }

  // Queues the samples behind what is queued, a block at a time; fails when
  // the device fails or stops taking blocks.
  Written write(std::span<const std::int16_t> samples, bool) override {
    while (!samples.empty()) {
      const std::size_t n = std::min(samples.size(), kBlockSamples);
      if (!writeBlock(samples.first(n))) return Written::failed;
      samples = samples.subspan(n);
    }
    return Written::all;
  }

 private:
  struct Block {
    WAVEHDR header{};
    std::array<std::int16_t, kBlockSamples> samples{};
  };

  WaveOutSink(HWAVEOUT out, OwnedHandle done, std::uint64_t bufferFrames)
      : out_(out), done_(std::move(done)), bufferFrames_(bufferFrames) {}

  // One block, once it is free.
  bool writeBlock(std::span<const std::int16_t> samples) {
    Block& b = blocks_[next_];
    for (int waits = 0; (b.header.dwFlags & WHDR_INQUEUE) != 0; ++waits) {
      if (waits == kBlockWaits) return false;
      ::WaitForSingleObject(done_.get(), kBlockWaitMs);
    }
    unprepare(b);
    std::copy(samples.begin(), samples.end(), b.samples.begin());
    b.header = WAVEHDR{};
    b.header.lpData = reinterpret_cast<LPSTR>(b.samples.data());
    b.header.dwBufferLength = static_cast<DWORD>(samples.size() * sizeof(std::int16_t));
    if (::waveOutPrepareHeader(out_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) {
      return false;
    }
    if (::waveOutWrite(out_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) return false;
    next_ = (next_ + 1) % blocks_.size();
    return true;
  }

  void unprepare(Block& b) {
    if ((b.header.dwFlags & WHDR_PREPARED) != 0) {
      ::waveOutUnprepareHeader(out_, &b.header, sizeof b.header);
    }
  }

  HWAVEOUT out_;
  const OwnedHandle done_;  // set by the device as each block is played
  const std::uint64_t bufferFrames_;
  std::array<Block, kBlocks> blocks_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<ToneDevice> openWaveOutTone() {
  return std::make_unique<ToneDevice>(
      [](const SinkRequest& request) -> std::unique_ptr<PushSink> {
        return WaveOutSink::open(request);
      },
      std::make_unique<WaitableTimerHost>());
}

}  // namespace vornellumbrik::platform
