// The locale's codeset, through setlocale: the program's own LC_CTYPE is put
// back at once.
#include "platform/posix/locale_charset.h"

#include <langinfo.h>

#include <clocale>
#include <string>

namespace vornellumbrik::platform {

TerminalCharset localeCharset() {
  // setlocale rather than a locale object of its own (newlocale): glibc's
  // newlocale never frees the locale path it builds from LOCPATH. The
  // machine asks this while it is being built, when the process has one
  // thread, as setlocale needs.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  TerminalCharset charset = TerminalCharset::utf8;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    charset = terminalCharsetOfCodeset(::nl_langinfo(CODESET));
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return charset;
}

}  // namespace vornellumbrik::platform
