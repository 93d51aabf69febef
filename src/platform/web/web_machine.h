// The calculator in a web page, and the same program under Node.js: one
// WebAssembly module whose host (web_host.h) is the page or the batch
// runner. main builds one and runs the program on it.
//
// How it is made, all on the host's only thread (there are no threads: a
// browser gives a page threads only under cross-origin isolation, which
// neither a file opened from disk nor a common static host provides):
// - Doorbell: WebDoorbell, the host's sleep; the program's waits hand the
//   thread back to the host's event loop (Asyncify), whose events call in.
// - Screen: on the page, WebScreen, the cell screen painted onto a canvas
//   at each wait and at the blink clock's turns, and mirrored as text; in a
//   batch run, the cell screen with nothing behind it.
// - Keyboard: the page's key events (WebKeys) into the PC's type-ahead
//   buffer (KeyBuffer), past the key watcher.
// - Sound: WebTone, the PC's tone clock pumped by the host, on the page's
//   AudioWorklet once a key was pressed, silent on the host's clock before.
// - Standard streams: the console on the page; Node.js's redirected
//   standard input and output in a batch run.
// - Printer: the page's printout. Process services: the host's sleep and
//   environment.
// - Terminations: Node.js's signals, passed on by the runner (128 + the
//   signal, as on POSIX); a page is simply closed.
#pragma once

#include <cstdint>

#include "charset/output_charset.h"
#include "platform/machine.h"
#include "platform/open_result.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_screen.h"

namespace vornellumbrik::platform {

struct WebOptions {
  TextMode mode;
  // The character set of a batch run's standard output.
  OutputCharset outputCharset = OutputCharset::codePage866;
};

class WebMachine : public Machine {
 public:
  // The machine of the host the module runs in. One at a time.
  static OpenResult<WebMachine> open(const WebOptions& options);
  ~WebMachine() override;

  // The open machine, for the host's calls (web_exports.cpp); null when
  // there is none.
  static WebMachine* current();

  // The host's calls.
  virtual void keyEvent(const WebKeyEvent& event) = 0;
  virtual void typed(char32_t character) = 0;
  virtual void breakPressed() = 0;
  virtual void tonePump() = 0;
  virtual void terminate(Termination termination) = 0;

  // 128 + the signal, as on POSIX.
  int terminationStatus(Termination termination) const final { return 128 + termination.code; }

  // How a run that ended with `status` ended, in words for the page.
  static std::string endInWords(int status);

 protected:
  WebMachine();
};

}  // namespace vornellumbrik::platform
