// The printout: code page 866 as UTF-8, the control bytes as they are.
#include "platform/web/web_printer.h"

#include <string>

#include "charset/utf8_text.h"
#include "platform/web/web_host.h"

namespace vornellumbrik::platform {

bool WebPrinter::writePrinter(std::span<const std::uint8_t> bytes) {
  std::string text;
  appendUtf8Text(bytes, text);
  inJob_ = true;
  return web::print(text);
}

void WebPrinter::finishJob() {
  if (!inJob_) return;
  inJob_ = false;
  web::finishPrintJob();
}

}  // namespace vornellumbrik::platform
