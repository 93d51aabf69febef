// The Windows services of a machine: the streams' and the control events'
// wiring, and the hand-back's order.
#include "platform/win32/win32_services.h"

#include <cassert>
#include <cstdio>

#include "platform/win32/system_error_text.h"

namespace vornellumbrik::platform {

// Builds the services in two steps and takes them down in one. The doorbell and the wake event are
// made first, so a refusal leaves nothing half built; control events are taken later, through a
// separate call that must come before the hand-back. Requests to end the run and failed output
// both go through the shared run requests, while the streams' recorded write error decides the
// exit status.
OpenResult<Win32Services> Win32Services::open(OutputCharset outputCharset) {
  OpenResult<Win32Doorbell> doorbell = Win32Doorbell::open();
  if (!doorbell) return OpenResult<Win32Services>::refused(doorbell.refusal());
  OwnedHandle eventsWake(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!eventsWake) {
    return OpenResult<Win32Services>::refused("cannot create an event: " +
                                              systemErrorText(::GetLastError()));
  }
  return OpenResult<Win32Services>(std::unique_ptr<Win32Services>(
      new Win32Services(outputCharset, std::move(doorbell).take(), std::move(eventsWake))));
}

Win32Services::Win32Services(OutputCharset outputCharset, std::unique_ptr<Win32Doorbell> doorbell,
                             OwnedHandle eventsWake)
    : doorbell_(std::move(doorbell)),
      streams_(*doorbell_, ::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE),
               outputCharset),
      eventsWake_(std::move(eventsWake)) {
  // The body runs after all member initializers, so requests_ is ready although it is declared
  // last.
  streams_.onWriteFailed(requests_.outputClosedPath());
  doorbell_->addCompanion(streams_);
}

void Win32Services::watchControlEvents(std::function<void()> onBreak) {
  // A second call would find eventsWake_ already moved from.
  assert(!events_);
  events_ = std::make_unique<ControlEvents>(
      ControlEvents::Callbacks{
          std::move(onBreak),
          [this](DWORD event) { requests_.terminate(Termination{static_cast<int>(event)}); },
      },
      std::move(eventsWake_));
  // Holds a reference into events_, so it can only be made after it.
  process_ = std::make_unique<Win32Process>(*events_);
}

// ERROR_DISK_FULL gives 74; ERROR_BROKEN_PIPE, or no recorded error at all, gives
// kPipeBrokenStatus.
int Win32Services::outputClosedStatus() const {
  return outputLost() ? kOutputErrorStatus : static_cast<int>(kPipeBrokenStatus);
}

bool Win32Services::outputLost() const {
  // A pipe whose reader closed it: ERROR_NO_DATA while it is being closed,
  // ERROR_BROKEN_PIPE once it is.
  const DWORD error = streams_.writeError();
  return error != 0 && error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE;
}

void Win32Services::handBack(const std::function<void()>& display) {
  // This may write for the last time, so outputLost() is asked only afterwards.
  streams_.close();
  if (display) display();
  // Dereferenced unchecked: watchControlEvents must have succeeded before.
  events_->close();
  printer_.finishJob();
  if (outputLost()) {
    std::fprintf(stderr,
                 "vornellumbrik: write error on standard output: %s; the output is incomplete\n",
                 systemErrorText(streams_.writeError()).c_str());
  }
}

}  // namespace vornellumbrik::platform
