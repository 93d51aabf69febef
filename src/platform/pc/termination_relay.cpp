// The termination relay: the handler, and the request kept until there is one.
#include "platform/pc/termination_relay.h"

#include <utility>

namespace vornellumbrik::platform {

void TerminationRelay::setHandler(std::function<void(Termination)> handler) {
  std::optional<Termination> pending;
  {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
    if (handler_) pending = std::exchange(pending_, std::nullopt);
  }
  if (pending) request(*pending);
}

void TerminationRelay::request(Termination termination) {
  std::function<void(Termination)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!handler_) {
      pending_ = termination;
      return;
    }
    handler = handler_;
  }
  handler(termination);
  doorbell_.ring();
}

}  // namespace vornellumbrik::platform
