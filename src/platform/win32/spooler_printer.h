// The standard printer on Windows: the default printer, through the print
// spooler, one document per stretch of printer echo.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/printer.h"

namespace vornellumbrik::platform {

class SpoolerPrinter final : public Printer {
 public:
  SpoolerPrinter() = default;
  SpoolerPrinter(const SpoolerPrinter&) = delete;
  SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;
  ~SpoolerPrinter() override;

  // The first write opens the default printer and starts a document of the
  // TEXT data type (the spooler's print processor sets it in the printer's
  // own font); the code page 866 bytes go as the system's ANSI code page,
  // the control bytes (CR, LF, FF, ...) as they are. False when there is no
  // default printer or the document cannot be started or written.
  bool writePrinter(std::span<const std::uint8_t> bytes) override;
  // Ends the document: the spooler prints it.
  void finishJob() override;

  // The bytes as the TEXT data type takes them: the system's ANSI code page.
  static std::string ansiText(std::span<const std::uint8_t> bytes);

 private:
  bool startJob();

  HANDLE printer_ = nullptr;
  bool inDocument_ = false;
};

}  // namespace vornellumbrik::platform
