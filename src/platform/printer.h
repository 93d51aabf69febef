// The standard printer: the target of the console's printer echo.
#pragma once

#include <cstdint>
#include <span>

namespace vornellumbrik::platform {

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends bytes to the printer; false when the write failed (no printer, or it
  // broke off). The first write starts a print job.
  virtual bool writePrinter(std::span<const std::uint8_t> bytes) = 0;
  // Finishes the print job started by the writes since the last call, if any.
  virtual void finishJob() = 0;
};

}  // namespace vornellumbrik::platform
