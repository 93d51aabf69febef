// The locale's codeset, looked up in a locale object of its own.
#include "platform/posix/locale_charset.h"

#include <langinfo.h>
#include <locale.h>

namespace vornellumbrik::platform {

TerminalCharset localeCharset() {
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return TerminalCharset::utf8;
  const TerminalCharset charset = terminalCharsetOfCodeset(::nl_langinfo_l(CODESET, locale));
  ::freelocale(locale);
  return charset;
}

}  // namespace vornellumbrik::platform
