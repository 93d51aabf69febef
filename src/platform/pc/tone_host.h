// What the platform gives the tone device's side: the time, the sleeps
// between periods and between runs, the wake that ends them, and how the
// device's threads are started. The steady host serves wherever the C++
// library's own sleeps are fine enough; a platform whose are not brings its
// own, and a test brings a clock it drives.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vornellumbrik::platform {

class ToneHost {
 public:
  using Clock = std::chrono::steady_clock;
  // Taken before the device's side looks at what there is to do: a wake
  // after it ends the sleep that follows at once.
  using Ticket = std::uint32_t;
  // What a thread of the tone device is for.
  enum class Duty {
    timing,    // the device's thread: each of its wakes is to come on time
    watching,  // the watch over the device, which may run the silent timer
  };

  virtual ~ToneHost() = default;

  virtual Clock::time_point now() { return Clock::now(); }
  // The device's side: takes a ticket (see above).
  virtual Ticket arm() = 0;
  // The device's side: sleeps until woken (no `until`) or until `until`; a
  // wake may end either sooner. Any sleep may end early: the caller looks
  // again at what there is to do.
  virtual void sleep(Ticket ticket, std::optional<Clock::time_point> until) = 0;
  // Any thread: ends the device's sleep, or the next one.
  virtual void wake() = 0;
  // The device's side: a stream begins (true) or ends (false), its periods
  // paced by the sleeps above in between.
  virtual void pacing(bool) {}
  // Starts one of the device's threads.
  virtual std::thread startThread(std::function<void()> body, Duty) {
    return std::thread(std::move(body));
  }
};

// The steady clock, the C++ library's waits on a condition, and a wake
// counter: a wake ends a timed sleep as well as one until woken.
class SteadyToneHost : public ToneHost {
 public:
  Ticket arm() override { return wakes_.load(std::memory_order_seq_cst); }
  void sleep(Ticket ticket, std::optional<Clock::time_point> until) override;
  void wake() override;

 private:
  std::atomic<std::uint32_t> wakes_{0};
  std::atomic<bool> sleeping_{false};  // a wake has someone to notify
  std::mutex mutex_;
  std::condition_variable woken_;
};

}  // namespace vornellumbrik::platform
