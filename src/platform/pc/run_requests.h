// What a machine's parts ask of the run that uses it, from whatever thread
// they are on: to end it (a termination: a signal, a console control event,
// the window closed) and to stop writing (an output that can no longer be
// written). The run sets the handlers (Machine::onTermination and
// Machine::onOutputClosed); the parts make the requests. Every output of a
// machine (standard output, a terminal, a console) reports its failure
// through outputClosed(), and nowhere else.
#pragma once

#include <functional>
#include <utility>

#include "platform/doorbell.h"
#include "platform/pc/termination_relay.h"
#include "platform/termination.h"

namespace vornellumbrik::platform {

class RunRequests {
 public:
  // `doorbell` is rung after each termination is passed on.
  explicit RunRequests(Doorbell& doorbell) : terminations_(doorbell) {}
  RunRequests(const RunRequests&) = delete;
  RunRequests& operator=(const RunRequests&) = delete;

  // Machine::onTermination and Machine::onOutputClosed (an empty handler
  // takes the run's away).
  void onTermination(std::function<void(Termination)> handler) {
    terminations_.setHandler(std::move(handler));
  }
  void onOutputClosed(std::function<void()> handler) { outputClosed_ = std::move(handler); }

  // Any platform thread, never a signal handler: a request to end the run;
  // one that comes before the run's handler is kept for it.
  void terminate(Termination termination) { terminations_.request(termination); }
  // An output that can no longer be written, on the thread that wrote; the
  // run's handler does not return (it throws). Without a handler, nothing.
  void outputClosed() {
    if (outputClosed_) outputClosed_();
  }
  // outputClosed() as the callback an output part is given.
  std::function<void()> outputClosedPath() {
    return [this] { outputClosed(); };
  }

 private:
  TerminationRelay terminations_;
  std::function<void()> outputClosed_;
};

}  // namespace vornellumbrik::platform
