// The standard printer: the system's default print queue, fed through one `lp`
// print job per stretch of printer echo.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/wake_channel.h"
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
  // Closes the job's input and waits for `lp` to take it, kJobWait at most:
  // an `lp` that takes longer (a print system that hangs) is left to finish
  // on its own, in its own process group, and counts as unfinished.
  void finishJob() override;

  // Any thread, also a signal's: every wait for a job, now and later, ends at
  // once (the program is being ended). Takes no lock and never blocks.
  void stopWaiting();
  // The jobs left to finish on their own that have not finished yet, by the
  // process id of their `lp`.
  std::vector<pid_t> unfinishedJobs();

  // How long a job may take to be handed over at its end.
  static constexpr std::chrono::seconds kJobWait{3};

 private:
  bool startJob();
  bool writeAll(std::string_view bytes);
  // Waits for `child` to end, kJobWait at most, or until stopWaiting; true
  // when it ended (and was reaped).
  bool awaitEnd(pid_t child);

  FileDescriptor pipe_;  // write end of lp's standard input
  pid_t child_ = -1;
  // Made with the first job (a run that prints nothing holds no descriptor
  // for it): readable once stopWaiting was called; published in stop_ for
  // stopWaiting, which takes no lock.
  std::unique_ptr<WakeChannel> stopChannel_;
  std::atomic<const WakeChannel*> stop_{nullptr};
  std::atomic<bool> stopped_{false};
  std::vector<pid_t> unfinished_;
};

}  // namespace vornellumbrik::platform
