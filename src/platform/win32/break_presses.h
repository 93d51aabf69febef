// One press of Ctrl+Break may reach a console program two ways: as the
// console's CTRL_BREAK_EVENT (Windows' own console) or as a key record
// (wine's), and a host may send both. Within a short time of each other the
// two ways are one press: the second is dropped, so that a break never
// counts twice (which during a pause would resume and then break).
#pragma once

#include <chrono>
#include <mutex>

namespace vornellumbrik::platform {

class BreakPresses {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Way { event, keyRecord };

  // How far apart the two ways of one press may come.
  static constexpr std::chrono::milliseconds kEcho{500};

  // Any thread: whether a break that came `way` at `now` is a press of its
  // own.
  bool admit(Way way, Clock::time_point now);

 private:
  std::mutex mutex_;
  Clock::time_point last_{};  // the epoch: none to match
  Way lastWay_ = Way::event;
};

}  // namespace vornellumbrik::platform
