// The standard printer of the web machine: the page's printout, which the
// user saves as a text file or sends to the browser's print dialogue. What
// the printer echo prints goes there as UTF-8, one job per stretch of echo.
#pragma once

#include "platform/printer.h"

namespace vornellumbrik::platform {

class WebPrinter final : public Printer {
 public:
  // False when the host has no printout (a batch run): "Device I/O error".
  bool writePrinter(std::span<const std::uint8_t> bytes) override;
  void finishJob() override;

 private:
  bool inJob_ = false;
};

}  // namespace vornellumbrik::platform
