// The standard printer: the system's default print queue, fed through one `lp`
// print job per stretch of printer echo.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/printer.h"

namespace vornellumbrik::platform {

class LpPrinter final : public Printer {
 public:
  LpPrinter() = default;
  LpPrinter(const LpPrinter&) = delete;
  LpPrinter& operator=(const LpPrinter&) = delete;
  ~LpPrinter() override;

  // The first write starts `lp` (found on PATH) with the job on its standard
  // input. The bytes are code page 866 and go to the print system as UTF-8,
  // the control bytes (CR, LF, FF, ...) as they are. False when there is no
  // print system, when `lp` has gone away, or when the write fails.
  bool writePrinter(std::span<const std::uint8_t> bytes) override;
  // Closes the job's input and waits for `lp` to take it.
  void finishJob() override;

 private:
  bool startJob();
  bool writeAll(std::string_view bytes);

  int pipe_ = -1;  // write end of lp's standard input
  pid_t child_ = -1;
};

}  // namespace vornellumbrik::platform
