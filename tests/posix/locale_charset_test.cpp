// The terminal's character set from the locale's variables: which of LC_ALL,
// LC_CTYPE and LANG names the locale, names that say UTF-8 or C (taken from
// the name alone), and the others through the locale itself (the tests' own
// Russian locales, through LOCPATH), installed or not.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/locale_charset.h"

namespace vornellumbrik::platform {
namespace {

// The locale's variables as a case gives them (nothing: unset), put back
// as they were afterwards.
class LocaleVariables {
 public:
  LocaleVariables(std::optional<std::string> all, std::optional<std::string> ctype,
                  std::optional<std::string> lang) {
    set("LOCPATH", VORNELLUMBRIK_TEST_LOCALES);
    set("LC_ALL", std::move(all));
    set("LC_CTYPE", std::move(ctype));
    set("LANG", std::move(lang));
  }
  ~LocaleVariables() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;

 private:
  void set(const std::string& name, std::optional<std::string> value) {
    const char* was = std::getenv(name.c_str());
    saved_.emplace_back(name, was != nullptr ? std::optional<std::string>(was) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LocaleCharset, TheVariableThatNamesTheLocaleGivesTheCharacterSet) {
  using Name = std::optional<std::string>;
  const Name unset;
  struct Case {
    const char* what;
    Name all, ctype, lang;
    TerminalCharset charset;
  };
  const Case cases[] = {
      {"nothing set: the C locale, taken as UTF-8", unset, unset, unset, TerminalCharset::utf8},
      {"LANG", unset, unset, "ru_RU.KOI8-R", TerminalCharset::koi8r},
      {"LC_CTYPE over LANG", unset, "ru_RU.KOI8-R", "C.UTF-8", TerminalCharset::koi8r},
      {"LC_ALL over both", "ru_RU.CP1251", "ru_RU.KOI8-R", "ru_RU.KOI8-U",
       TerminalCharset::windows1251},
      {"LC_ALL over a UTF-8 LC_CTYPE", "ru_RU.KOI8-R", "C.UTF-8", unset, TerminalCharset::koi8r},
      {"an empty LC_ALL counts as unset", "", unset, "ru_RU.KOI8-U", TerminalCharset::koi8u},
      {"LC_ALL=C over a Russian LANG", "C", unset, "ru_RU.KOI8-R", TerminalCharset::utf8},
      {"POSIX", unset, "POSIX", "ru_RU.KOI8-R", TerminalCharset::utf8},
      {"a UTF-8 name, not installed", unset, unset, "ru_RU.UTF-8", TerminalCharset::utf8},
      {"utf8 in small letters, a modifier", unset, unset, "ru_RU.utf8@euro", TerminalCharset::utf8},
      {"ISO-8859-5 through the locale", unset, unset, "ru_RU.ISO-8859-5",
       TerminalCharset::iso8859_5},
      {"IBM866 through the locale", unset, unset, "ru_RU.IBM866", TerminalCharset::codePage866},
      {"a KOI8-R locale not installed", unset, unset, "uk_UA.KOI8-R", TerminalCharset::utf8},
      {"no codeset in the name", unset, unset, "ru_RU", TerminalCharset::utf8},
  };
  for (const Case& c : cases) {
    const LocaleVariables variables(c.all, c.ctype, c.lang);
    EXPECT_EQ(localeCharset(), c.charset) << c.what;
  }
  // The program's own locale is left as it was.
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");
}

}  // namespace
}  // namespace vornellumbrik::platform
