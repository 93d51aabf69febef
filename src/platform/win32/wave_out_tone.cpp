// The waveOut tone device: one thread that runs the tone clock and is thus
// both the tone generator's sound and the periodic timer.
//
// Every period of the time base (2048 timer counts, 82.386 samples at 48 kHz)
// the thread wakes at the period's own time, has the clock run the period
// handler and render that period's samples, and hands them to waveOut as one
// block. Pacing the handler calls in real time gives the dialogue the real
// length of a period to queue its next tone, as on the PC. A run that starts
// from idle first hands the device a lead of silence, so that a late wake of
// the thread does not starve it; when the timer stops the thread writes
// silence a little longer (a run starting then joins the stream at once),
// then stops writing and sleeps.
#include "platform/win32/wave_out_tone.h"

// windows.h first: mmsystem.h builds on its types.
#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win32/owned_handle.h"

namespace vornellumbrik::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSampleRate = 48'000;
constexpr std::uint32_t kLeadSamples = kSampleRate * 50 / 1000;  // 50 ms
constexpr std::size_t kBlocks = 64;                              // of one period each: about 110 ms
constexpr std::uint32_t kLingerPeriods = 150;                    // about a quarter of a second
constexpr DWORD kBlockWaitMs = 200;
constexpr int kBlockWaits = 5;  // a second without a block played: the device is given up

// The waveOut device and its ring of blocks, each prepared for the one write
// that fills it.
class WaveDevice {
 public:
  // The default device, 16-bit mono at 48 kHz; nullptr when there is none.
  static std::unique_ptr<WaveDevice> open(std::size_t blockSamples) {
    OwnedHandle done(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!done) return nullptr;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kSampleRate * 2;
    HWAVEOUT out = nullptr;
    if (::waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done.get()), 0,
                      CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      return nullptr;
    }
    return std::unique_ptr<WaveDevice>(new WaveDevice(out, std::move(done), blockSamples));
  }

  ~WaveDevice() {
    ::waveOutReset(out_);
    for (Block& b : blocks_) unprepare(b);
    ::waveOutClose(out_);
  }
  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;

  // Queues `count` samples (at most the block size) behind what is queued;
  // false when the device fails or stops taking blocks.
  bool write(const std::int16_t* samples, std::size_t count) {
    Block& b = blocks_[next_];
    for (int waits = 0; (b.header.dwFlags & WHDR_INQUEUE) != 0; ++waits) {
      if (waits == kBlockWaits) return false;
      ::WaitForSingleObject(done_.get(), kBlockWaitMs);
    }
    unprepare(b);
    std::copy(samples, samples + count, b.samples.begin());
    b.header = WAVEHDR{};
    b.header.lpData = reinterpret_cast<LPSTR>(b.samples.data());
    b.header.dwBufferLength = static_cast<DWORD>(count * sizeof(std::int16_t));
    if (::waveOutPrepareHeader(out_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) return false;
    if (::waveOutWrite(out_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) return false;
    next_ = (next_ + 1) % blocks_.size();
    return true;
  }

  // Stops the stream: what the device still holds is not played.
  void drop() { ::waveOutReset(out_); }

 private:
  struct Block {
    WAVEHDR header{};
    std::vector<std::int16_t> samples;
  };

  WaveDevice(HWAVEOUT out, OwnedHandle done, std::size_t blockSamples)
      : out_(out), done_(std::move(done)) {
    for (Block& b : blocks_) b.samples.resize(blockSamples);
  }

  void unprepare(Block& b) {
    if ((b.header.dwFlags & WHDR_PREPARED) != 0) {
      ::waveOutUnprepareHeader(out_, &b.header, sizeof b.header);
    }
  }

  HWAVEOUT out_;
  const OwnedHandle done_;  // set by the device as each block is played
  std::array<Block, kBlocks> blocks_;
  std::size_t next_ = 0;
};

class ThreadWaveOutTone final : public WaveOutTone {
 public:
  ThreadWaveOutTone(bool deviceWanted, OwnedHandle wake, OwnedHandle timer)
      : WaveOutTone(kSampleRate), wake_(std::move(wake)), timer_(std::move(timer)) {
    if (deviceWanted)
      device_ = WaveDevice::open(std::max<std::size_t>(longestPeriod(), kLeadSamples));
    sound_.store(device_ != nullptr);
    thread_ = std::thread([this] { run(); });
  }
  ~ThreadWaveOutTone() override { close(); }

  void close() override {
    if (!thread_.joinable()) return;
    quit_.store(true);
    wakeDevice();
    thread_.join();
    device_.reset();
  }

  bool sound() const override { return sound_.load(); }

 private:
  void wakeDevice() override { ::SetEvent(wake_.get()); }

  // Sleeps until a start, a release or the close.
  void sleepIdle() {
    if (!runWaiting() && !quit_.load()) ::WaitForSingleObject(wake_.get(), INFINITE);
  }

  // Sleeps until `due`; false when woken first (the loop then looks again).
  bool sleepUntil(Clock::time_point due) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(due - Clock::now());
    if (left.count() <= 0) return true;
    LARGE_INTEGER relative{};
    relative.QuadPart = -std::max<LONGLONG>(1, left.count() / 100);  // 100 ns units, relative
    if (::SetWaitableTimer(timer_.get(), &relative, 0, nullptr, nullptr, FALSE) == 0) {
      std::this_thread::sleep_for(left);
      return true;
    }
    const HANDLE handles[2] = {timer_.get(), wake_.get()};
    return ::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
  }

  void write(const std::int16_t* samples, std::size_t count) {
    if (device_ && !device_->write(samples, count)) {
      device_.reset();
      sound_.store(false);
    }
  }

  // The stream starts: what the device held dropped, its lead of silence
  // queued, and period 0 due now.
  void startStream(Clock::time_point& firstPeriodAt) {
    if (device_) {
      device_->drop();
      const std::vector<std::int16_t> lead(kLeadSamples, 0);
      write(lead.data(), lead.size());
    }
    restartStream();
    firstPeriodAt = Clock::now();
  }

  void run() {
    std::vector<std::int16_t> samples(longestPeriod());
    bool streaming = false;
    std::uint32_t idlePeriods = 0;
    Clock::time_point firstPeriodAt{};

    while (!quit_.load()) {
      if (takeCut() && streaming) {
        if (device_) device_->drop();
        streaming = false;
        ::timeEndPeriod(1);
      }
      if (!streaming) {
        if (!runWaiting()) {
          sleepIdle();
          continue;
        }
        // The system's timer at its finest while a tone plays, so that each
        // period's wake comes near its time.
        ::timeBeginPeriod(1);
        startStream(firstPeriodAt);
        streaming = true;
        idlePeriods = 0;
      }
      const auto due =
          firstPeriodAt + std::chrono::duration_cast<Clock::duration>(nextPeriodStart());
      if (!sleepUntil(due) || quit_.load()) continue;

      const Period period = runPeriod(samples);
      if (period.begun) {
        idlePeriods = 0;
      } else if (!device_ || ++idlePeriods > kLingerPeriods) {
        // The silent timer has nothing to play out; a device gets a little
        // more silence, so that a run starting soon joins the stream at once.
        streaming = false;
        ::timeEndPeriod(1);
        continue;
      }
      write(samples.data(), period.samples);
    }
    if (streaming) ::timeEndPeriod(1);
    if (device_) device_->drop();
  }

  const OwnedHandle wake_;              // auto reset: a start, a stop, a release, the close
  const OwnedHandle timer_;             // the waits until each period
  std::unique_ptr<WaveDevice> device_;  // null: the silent timer
  std::atomic<bool> sound_{false};
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

// A high-resolution waitable timer where the system has one (Windows 10
// 1803 and later), else a plain one.
OwnedHandle makeTimer() {
  constexpr DWORD kHighResolution = 0x2;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
  OwnedHandle fine(::CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS));
  return fine ? std::move(fine) : OwnedHandle(::CreateWaitableTimerW(nullptr, FALSE, nullptr));
}

}  // namespace

std::unique_ptr<WaveOutTone> openWaveOutTone(bool deviceWanted) {
  OwnedHandle wake(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  return std::make_unique<ThreadWaveOutTone>(deviceWanted, std::move(wake), makeTimer());
}

}  // namespace vornellumbrik::platform
