// The web machine's services: the streams' wiring, the statuses, and the
// hand-back's order.
#include "platform/web/web_services.h"

#include <memory>
#include <string>

#include "platform/web/web_host.h"

namespace vornellumbrik::platform {
namespace {

// A reader that went away, as the host names it.
constexpr const char* kReaderGone = "EPIPE";
// EX_IOERR of sysexits.h, as on POSIX, and 128 + SIGPIPE.
constexpr int kOutputErrorStatus = 74;
constexpr int kReaderGoneStatus = 128 + 13;

}  // namespace

OpenResult<WebServices> WebServices::open(bool console, OutputCharset outputCharset) {
  return OpenResult<WebServices>(
      std::unique_ptr<WebServices>(new WebServices(console, outputCharset)));
}

WebServices::WebServices(bool console, OutputCharset outputCharset)
    : streams_(console, outputCharset) {
  streams_.onWriteFailed(requests_.outputClosedPath());
}

int WebServices::outputClosedStatus() const {
  return outputLost() ? kOutputErrorStatus : kReaderGoneStatus;
}

bool WebServices::outputLost() const {
  const std::optional<std::string>& error = streams_.writeError();
  return error && *error != kReaderGone;
}

void WebServices::handBack(const std::function<void()>& display) {
  streams_.close();
  if (display) display();
  printer_.finishJob();
  if (outputLost()) {
    web::sayError("vornellumbrik: write error on standard output: " + *streams_.writeError() +
                  "; the output is incomplete");
  }
}

}  // namespace vornellumbrik::platform
