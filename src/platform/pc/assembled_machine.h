// The frame every machine is built in. A machine is a platform's services
// (what it has whatever its screen and keyboard are: the doorbell, the
// standard streams, the printer, the process services, the run's requests
// and the exit statuses they make) and its own devices (a screen, a
// keyboard, a sound device), put together by its `open` once each part that
// can fail has been opened:
//
//   class WiredFoo final : public AssembledMachine<FooMachine, FooServices> {
//     WiredFoo(std::unique_ptr<FooServices> services, ...devices...);
//     ~WiredFoo() override { close(); }
//     Platform platform() override;   // the services' parts and the devices
//     void handBack() override;       // services().handBack(...): the display, then the sound
//   };
//
// The frame answers the run's requests and statuses from the services, and
// runs the machine's hand-back once, however often close() is called.
#pragma once

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>

#include "platform/machine.h"
#include "platform/pc/run_requests.h"
#include "platform/termination.h"

namespace vornellumbrik::platform {

// What the frame asks of a platform's services.
template <typename S>
concept MachineServices = requires(S& services, const S& constant) {
  { services.requests() } -> std::same_as<RunRequests&>;
  { constant.outputClosedStatus() } -> std::same_as<int>;
  { constant.outputLost() } -> std::same_as<bool>;
};

// `Face` is the platform's public machine class (FooMachine, with its open()
// and its terminationStatus()); `Services` its services.
template <typename Face, MachineServices Services>
requires std::derived_from<Face, Machine>
class AssembledMachine : public Face {
 public:
  void onTermination(std::function<void(Termination)> handler) final {
    services_->requests().onTermination(std::move(handler));
  }
  void onOutputClosed(std::function<void()> handler) final {
    services_->requests().onOutputClosed(std::move(handler));
  }
  int outputClosedStatus() const final { return services_->outputClosedStatus(); }
  bool outputLost() const final { return services_->outputLost(); }

  // The hand-back, once; later calls do nothing. The machine's destructor
  // calls it too.
  void close() final {
    if (closed_.exchange(true)) return;
    handBack();
  }

 protected:
  explicit AssembledMachine(std::unique_ptr<Services> services) : services_(std::move(services)) {}

  // Everything handed back, in the machine's own order (which its file
  // documents): called once.
  virtual void handBack() = 0;

  Services& services() const { return *services_; }

 private:
  const std::unique_ptr<Services> services_;
  std::atomic<bool> closed_{false};
};

}  // namespace vornellumbrik::platform
