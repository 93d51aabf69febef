// The requests from outside to end the program (a signal, a console control
// event), passed from the platform's thread to the run's handler. One that
// comes before a handler is set is kept, and passed on as soon as there is
// one.
#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "platform/doorbell.h"
#include "platform/termination.h"

namespace vornellumbrik::platform {

class TerminationRelay {
 public:
  // `doorbell` is rung after each request is passed on, so that the
  // dialogue thread's wait ends and it takes the request.
  explicit TerminationRelay(Doorbell& doorbell) : doorbell_(doorbell) {}

  // What Machine::onTermination sets (an empty one takes it away).
  void setHandler(std::function<void(Termination)> handler);
  // Any platform thread, never a signal handler.
  void request(Termination termination);

 private:
  Doorbell& doorbell_;
  std::mutex mutex_;
  std::function<void(Termination)> handler_;
  std::optional<Termination> pending_;
};

}  // namespace vornellumbrik::platform
