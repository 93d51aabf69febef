// What a machine on Windows has whatever its screen and keyboard are: the
// doorbell, the standard streams, the print spooler, the console's control
// events and the process services on them, the run's requests (to end it,
// to stop writing), the exit statuses these make, and their share of the
// hand-back. The counterpart of PosixServices; the Windows machine holds one
// and adds the console's screen and keyboard and the sound.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "charset/output_charset.h"
#include "platform/open_result.h"
#include "platform/pc/run_requests.h"
#include "platform/termination.h"
#include "platform/win32/control_events.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/spooler_printer.h"
#include "platform/win32/win32_doorbell.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_streams.h"

namespace vornellumbrik::platform {

class Win32Services {
 public:
  // On the process's standard handles; a redirected standard output is
  // written in `outputCharset`. Refused, with the line to show, when the
  // events they wait on cannot be made. Nothing is changed then.
  static OpenResult<Win32Services> open(OutputCharset outputCharset);
  Win32Services(const Win32Services&) = delete;
  Win32Services& operator=(const Win32Services&) = delete;

  // The console's control events taken from now on: the terminations by
  // these services, the break by `onBreak` (on the events' thread). Once, as
  // the machine's construction ends. Throws std::system_error only when the
  // events' thread cannot be started (assemble() makes that a refusal), with
  // nothing taken.
  void watchControlEvents(std::function<void()> onBreak);

  Win32Doorbell& doorbell() { return *doorbell_; }
  Win32Streams& streams() { return streams_; }
  Printer& printer() { return printer_; }
  // After watchControlEvents.
  ProcessServices& process() { return *process_; }

  // The run's requests: its handlers (Machine::onTermination and
  // Machine::onOutputClosed), and the one path of every output of the
  // machine's (standard output's, and the console's) that can no longer be
  // written.
  RunRequests& requests() { return requests_; }

  // Windows' own codes in place of the signals of a POSIX system: a run
  // that a console control event ended (the console closed, a logoff, a
  // shutdown) leaves with STATUS_CONTROL_C_EXIT, as the console's own
  // handling of the event ends a process; one whose output's reader went
  // away (a closed pipe) with STATUS_PIPE_BROKEN, quietly.
  static constexpr unsigned long kControlExitStatus = 0xC000013AUL;  // STATUS_CONTROL_C_EXIT
  static constexpr unsigned long kPipeBrokenStatus = 0xC000014BUL;   // STATUS_PIPE_BROKEN
  static int terminationStatus(Termination) { return static_cast<int>(kControlExitStatus); }
  // A redirected standard output that could no longer be written for another
  // reason than a reader that went away (a full disk, a device error): said
  // on standard error at the end of the hand-back, and kOutputErrorStatus,
  // as on POSIX.
  int outputClosedStatus() const;
  bool outputLost() const;
  // EX_IOERR of sysexits.h, the POSIX build's status for it.
  static constexpr int kOutputErrorStatus = 74;

  // The hand-back, in its order: the last write of standard output; then
  // `display` (the console's screen, then its input mode), while a control
  // event that comes still finds its handler; then the control events; then
  // the print job; last, on standard error, output that was lost. The
  // machine cuts its sound off before. Once.
  void handBack(const std::function<void()>& display);

 private:
  Win32Services(OutputCharset outputCharset, std::unique_ptr<Win32Doorbell> doorbell,
                OwnedHandle eventsWake);

  const std::unique_ptr<Win32Doorbell> doorbell_;
  Win32Streams streams_;
  SpoolerPrinter printer_;
  OwnedHandle eventsWake_;  // until watchControlEvents takes it
  std::unique_ptr<ControlEvents> events_;
  std::unique_ptr<Win32Process> process_;
  RunRequests requests_{*doorbell_};
};

}  // namespace vornellumbrik::platform
