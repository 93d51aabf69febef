// What the web machine has whatever its screen and keyboard are: the
// doorbell (the host's sleep), the standard streams (the console on the
// page, Node.js's redirected streams in a batch run), the printout, the
// process services, the run's requests (to end it, to stop writing), the
// exit statuses these make, and their share of the hand-back. The
// counterpart of PosixServices and Win32Services; the web machine holds one
// and adds the page's screen and keys and the tone.
#pragma once

#include <functional>

#include "charset/output_charset.h"
#include "platform/open_result.h"
#include "platform/pc/run_requests.h"
#include "platform/web/web_doorbell.h"
#include "platform/web/web_printer.h"
#include "platform/web/web_process.h"
#include "platform/web/web_streams.h"

namespace vornellumbrik::platform {

class WebServices {
 public:
  // `console`: the standard streams are the page's console (else a batch
  // run's); a batch run's standard output is written in `outputCharset`.
  // Nothing here can fail to be had.
  static OpenResult<WebServices> open(bool console, OutputCharset outputCharset);
  WebServices(const WebServices&) = delete;
  WebServices& operator=(const WebServices&) = delete;

  WebDoorbell& doorbell() { return doorbell_; }
  WebStreams& streams() { return streams_; }
  Printer& printer() { return printer_; }
  ProcessServices& process() { return process_; }

  // The run's requests: its handlers (Machine::onTermination and
  // Machine::onOutputClosed), and the one path of standard output when it
  // can no longer be written.
  RunRequests& requests() { return requests_; }

  // As on POSIX: a redirected standard output that could no longer be
  // written for another reason than a reader that went away is said at the
  // end of the hand-back, and EX_IOERR; a reader that went away ends the run
  // quietly, as SIGPIPE would: 128 + 13.
  int outputClosedStatus() const;
  bool outputLost() const;

  // The hand-back, in its order: the last write of standard output; then
  // `display` (the page's last screen); then the printout; last, what is
  // left undone said on the host's error stream. The machine cuts its sound
  // off before. Once.
  void handBack(const std::function<void()>& display);

 private:
  WebServices(bool console, OutputCharset outputCharset);

  WebDoorbell doorbell_;
  WebStreams streams_;
  WebPrinter printer_;
  WebProcess process_{doorbell_};
  RunRequests requests_{doorbell_};
};

}  // namespace vornellumbrik::platform
