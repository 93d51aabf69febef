// The standard printer: the system's default print queue, fed through one `lp`
// print job per stretch of printer echo. The dialogue never waits for the
// print system: what lp has not taken yet waits in the printer, and a print
// system that takes nothing for kJobWait while bytes wait is given up.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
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
  // the control bytes (CR, LF, FF, ...) as they are. Never waits: what lp
  // does not take at once waits for the next write. False when there is no
  // print system, when `lp` has gone away, when the write fails, or when lp
  // has taken nothing for kJobWait (or kMostWaiting bytes wait): that job is
  // then given up, and its lp left to itself.
  bool writePrinter(std::span<const std::uint8_t> bytes) override;
  // Hands what waits to lp, closes the job's input and waits for `lp` to
  // take it, kJobWait at most in all: an `lp` that takes longer (a print
  // system that hangs) is left to finish on its own, in its own process
  // group, and counts as unfinished.
  void finishJob() override;

  // Any thread, also a signal's: every wait for a job, now and later, ends at
  // once (the program is being ended). Takes no lock and never blocks.
  void stopWaiting();
  // The jobs left to finish on their own that have not finished yet, by the
  // process id of their `lp`.
  std::vector<pid_t> unfinishedJobs();

  // How long a job may take to be handed over at its end, and how long lp
  // may take nothing while bytes wait for it.
  static constexpr std::chrono::seconds kJobWait{3};
  // The most bytes that may wait for lp.
  static constexpr std::size_t kMostWaiting = 1 << 20;

 private:
  using Clock = std::chrono::steady_clock;

  bool startJob();
  // Hands lp what waits, as much as it takes now; false when the pipe can no
  // longer be written (lp has gone away).
  bool handOver();
  // Until what waits is handed over, or `deadline`, or stopWaiting; false
  // when the pipe can no longer be written.
  bool handOverUntil(Clock::time_point deadline);
  // Waits for `child` to end until `deadline`, or until stopWaiting; true
  // when it ended (and was reaped).
  bool awaitEnd(pid_t child, Clock::time_point deadline);
  // The job's input closed and its lp left to finish by itself, or reaped.
  void leaveJob();

  FileDescriptor pipe_;  // write end of lp's standard input, non-blocking
  pid_t child_ = -1;
  std::string waiting_;         // what lp has not taken yet
  Clock::time_point tookAt_{};  // when lp last took bytes (or the job began)
  // Made with the first job (a run that prints nothing holds no descriptor
  // for it): readable once stopWaiting was called; published in stop_ for
  // stopWaiting, which takes no lock.
  std::unique_ptr<WakeChannel> stopChannel_;
  std::atomic<const WakeChannel*> stop_{nullptr};
  std::atomic<bool> stopped_{false};
  std::vector<pid_t> unfinished_;
};

}  // namespace vornellumbrik::platform
