// The character set of the user's locale, which the terminal is taken to use
// for what the screen writes and for what is typed.
#pragma once

#include "charset/terminal_charset.h"

namespace vornellumbrik::platform {

// The codeset of the locale that LC_ALL, LC_CTYPE and LANG name, as
// setlocale(LC_CTYPE, "") takes it; the program's own locale is left as it
// was. UTF-8 when that locale is not installed, or is C or POSIX. Not safe
// while other threads use the locale: ask it before they start.
TerminalCharset localeCharset();

}  // namespace vornellumbrik::platform
