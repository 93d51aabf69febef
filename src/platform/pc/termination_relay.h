// Where a platform's requests to end the program go (a signal, the window
// closed): to the handler the start-up path sets, and a request that came
// before there was one is held until there is.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/termination.h"

namespace vornellumbrik::platform {

class TerminationRelay {
 public:
  // Any thread; a held request is passed on to the new handler at once. An
  // empty handler makes the requests wait again.
  void setHandler(std::function<void(Termination)> handler) {
    std::optional<Termination> held;
    {
      std::lock_guard lock(mutex_);
      handler_ = std::move(handler);
      if (handler_) held = std::exchange(held_, std::nullopt);
    }
    if (held) request(*held);
  }

  // Any platform thread (never a signal handler): passes `termination` on,
  // or holds it when there is no handler yet (the first one held stays).
  // True when it was passed on.
  bool request(Termination termination) {
    std::function<void(Termination)> handler;
    {
      std::lock_guard lock(mutex_);
      if (!handler_) {
        if (!held_) held_ = termination;
        return false;
      }
      handler = handler_;
    }
    handler(termination);
    return true;
  }

 private:
  std::mutex mutex_;
  std::function<void(Termination)> handler_;
  std::optional<Termination> held_;
};

}  // namespace vornellumbrik::platform
