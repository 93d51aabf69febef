// The character set of the user's locale, which the terminal is taken to use
// for what the screen writes and for what is typed.
#pragma once

#include "charset/terminal_charset.h"

namespace vornellumbrik::platform {

// The codeset of the locale that LC_ALL, LC_CTYPE and LANG name (as
// setlocale(LC_CTYPE, "") would take it), without changing the program's own
// locale. UTF-8 when that locale is not installed, or is C or POSIX.
TerminalCharset localeCharset();

}  // namespace vornellumbrik::platform
