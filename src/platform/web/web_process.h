// The process services of the web machine: no break setting of the host's
// to switch off (the page takes Ctrl+Break as a key, Node.js's Ctrl+C is a
// signal the runner passes on), the pause as a sleep of the host's, and
// the environment of the Node.js process (none on a page).
#pragma once

#include "platform/process_services.h"
#include "platform/web/web_doorbell.h"

namespace vornellumbrik::platform {

class WebProcess final : public ProcessServices {
 public:
  explicit WebProcess(WebDoorbell& doorbell) : doorbell_(doorbell) {}

  void disableBreakChecking() override {}
  void restoreBreakChecking() override {}
  void pause(std::chrono::milliseconds length) override { doorbell_.pause(length); }
  std::optional<std::string> environmentVariable(const char* name) const override;

 private:
  WebDoorbell& doorbell_;
};

}  // namespace vornellumbrik::platform
