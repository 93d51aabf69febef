// What a machine on a POSIX system has whatever its screen and keyboard are:
// the doorbell, the standard streams, the `lp` printer, the signals and the
// process services on them, the run's requests (to end it, to stop writing),
// the exit statuses these make, and their share of the hand-back. The
// terminal machine and the window machine each hold one, and add only what
// is their own.
#pragma once

#include <functional>
#include <memory>

#include "charset/output_charset.h"
#include "platform/open_result.h"
#include "platform/pc/run_requests.h"
#include "platform/posix/lp_printer.h"
#include "platform/posix/posix_doorbell.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_streams.h"
#include "platform/posix/signal_watcher.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/wake_channel.h"
#include "platform/termination.h"

namespace vornellumbrik::platform {

class PosixServices {
 public:
  struct Setup {
    // The character set of a redirected standard output.
    OutputCharset outputCharset = OutputCharset::codePage866;
    // Which standard stream is the console (the machine's own screen and
    // keyboard); a stream that is not is redirected.
    bool inputIsConsole = false;
    bool outputIsConsole = false;
    // The signals' callbacks on a thread of their own (a run with a display
    // to give back or repaint), rather than at the dialogue's waits on the
    // doorbell (a run with nothing of the kind needs no thread).
    bool signalThread = false;
    // SIGTSTP and SIGCONT taken too, on that thread, for a display given back
    // for a stop (the machine's onSuspend and onContinue).
    bool stops = false;
  };

  // Refused, with the line to show, when a wake channel cannot be had (for
  // the doorbell, or for the signal thread), or the stop signals' signalfd.
  // Nothing is changed then.
  static OpenResult<PosixServices> open(const Setup& setup);
  PosixServices(const PosixServices&) = delete;
  PosixServices& operator=(const PosixServices&) = delete;

  // The signals watched from now on: the terminating ones by these services,
  // those in `machine` (SIGINT's break, and SIGTSTP, SIGCONT and SIGWINCH
  // where given) by the machine; `machine.onTerminate` stays empty. Once, as
  // the machine's construction ends, with the watched signals still blocked
  // (WatchedSignalsBlocked). Throws std::system_error only when the signal
  // thread cannot be started (assemble() makes that a refusal), with nothing
  // installed.
  void watchSignals(SignalWatcher::Callbacks machine);

  PosixDoorbell& doorbell() { return *doorbell_; }
  PosixStreams& streams() { return streams_; }
  Printer& printer() { return printer_; }
  // After watchSignals.
  ProcessServices& process() { return *process_; }

  // The run's requests: its handlers (Machine::onTermination and
  // Machine::onOutputClosed), and the one path of every output of the
  // machine's (standard output's, and the display's) that can no longer be
  // written.
  RunRequests& requests() { return requests_; }
  // Any thread but a signal handler: a request to end the run (a signal, the
  // window closed). Any wait for a print job, now or in the hand-back, ends
  // at once.
  void terminate(Termination termination);

  // As a shell tells a process that a signal ended: 128 + the signal.
  static int terminationStatus(Termination termination) { return 128 + termination.code; }
  // A redirected standard output that could no longer be written for another
  // reason than a reader that went away (a full disk, an I/O error): said on
  // standard error at the end of the hand-back, and kOutputErrorStatus. A
  // reader that went away (EPIPE) ends the run quietly, as ended by SIGPIPE:
  // 128 + SIGPIPE.
  int outputClosedStatus() const;
  bool outputLost() const;
  // EX_IOERR of sysexits.h.
  static constexpr int kOutputErrorStatus = 74;

  // The hand-back, in its order: the last write of standard output; then
  // `display` (the machine's screen, and its keyboard's modes), while every
  // signal still finds its handler; then the print job, which may take its
  // time with the display given back, and whose wait a termination ends at
  // once; then the signals; last, on standard error, what is left undone.
  // The machine cuts its sound off before. Once.
  void handBack(const std::function<void()>& display);

  // A standard descriptor the program was started without, opened on
  // /dev/null before anything else takes its number: otherwise the next
  // descriptor opened (a terminal, a display's connection, a wake channel)
  // would be taken for standard input, output or error. Closed standard
  // input then reads as an empty one, closed output as one that takes
  // everything. Called first thing when a machine opens.
  static void openMissingStandardDescriptors();

 private:
  PosixServices(const Setup& setup, std::unique_ptr<PosixDoorbell> doorbell,
                std::unique_ptr<WakeChannel> signalChannel, std::unique_ptr<StopSignals> stops);

  const std::unique_ptr<PosixDoorbell> doorbell_;
  PosixStreams streams_;
  LpPrinter printer_;
  std::unique_ptr<WakeChannel> signalChannel_;  // until watchSignals takes it
  std::unique_ptr<StopSignals> stops_;          // the same
  std::unique_ptr<SignalWatcher> signals_;
  std::unique_ptr<PosixProcess> process_;
  RunRequests requests_{*doorbell_};
};

}  // namespace vornellumbrik::platform
