// The standard printer: the system's default print queue, fed through one `lp`
// print job per stretch of printer echo.
#pragma once

#include <cstdint>
#include <span>

#include "platform/printer.h"

namespace vornellumbrik::platform {

class LpPrinter final : public Printer {
 public:
  LpPrinter() = default;
  LpPrinter(const LpPrinter&) = delete;
  LpPrinter& operator=(const LpPrinter&) = delete;
  ~LpPrinter() override;

  bool writePrinter(std::span<const std::uint8_t> bytes) override;
  void finishJob() override;
};

}  // namespace vornellumbrik::platform
