// The locale's codeset: from the locale's name where the name settles it,
// else through setlocale, the program's own LC_CTYPE put back at once.
#include "platform/posix/locale_charset.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vornellumbrik::platform {
namespace {

// The name setlocale(LC_CTYPE, "") takes: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty; none is the C locale.
std::string_view ctypeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// Whether the name alone gives the answer: the C locale, or one whose name
// says UTF-8 (language_TERRITORY.codeset@modifier, the codeset written in any
// case, with or without its hyphen). Such a locale is UTF-8 here whether it
// is installed or not, so its files (the LC_CTYPE tables, the converters'
// cache, some hundred microseconds at every start) need not be loaded.
bool nameGivesUtf8(std::string_view name) {
  if (name == "C" || name == "POSIX") return true;
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  std::string folded;
  for (const char c : codeset) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return folded == "utf8";
}

}  // namespace

TerminalCharset localeCharset() {
  if (nameGivesUtf8(ctypeLocaleName())) return TerminalCharset::utf8;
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
