// Readable names for the cases of a table, as GoogleTest and ctest show them
// (Suite.Test/Name): made of the case's own words or text, for
// INSTANTIATE_TEST_SUITE_P's name generator.
//
//   INSTANTIATE_TEST_SUITE_P(Decimal, Acceptance, ::testing::Values(...),
//                            [](const auto& c) { return textCaseName(c.param.typed); });
//
// GoogleTest takes only letters, digits and '_' in a name, and refuses a
// table with two cases of the same name: a table whose cases the generator
// cannot tell apart gets a name field of its own instead. Header only, with
// nothing but the standard library: the Windows build's tests take it too.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace vornellumbrik::test {

// A phrase's words in CamelCase, everything but letters and digits left
// out: "CR LF split between writes" is CRLFSplitBetweenWrites.
inline std::string caseName(std::string_view phrase) {
  std::string name;
  bool wordStart = true;
  for (const char c : phrase) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0) {
      name += wordStart ? static_cast<char>(std::toupper(u)) : c;
      wordStart = false;
    } else if (c != '\'') {
      wordStart = true;
    }
  }
  return name.empty() ? "Empty" : name;
}

// A literal text, every character told: letters and digits as they are, a
// run of blanks as one '_', each sign by its name (-3 is Minus3, 1.5% is
// 1Dot5Percent, &H1F is AmpH1F), any other byte by its hex value (X0D).
inline std::string textCaseName(std::string_view text) {
  static constexpr std::string_view kSigns[][2] = {
      {"-", "Minus"},   {"+", "Plus"}, {".", "Dot"},   {",", "Comma"}, {"&", "Amp"},
      {"%", "Percent"}, {"!", "Bang"}, {"#", "Hash"},  {"=", "Is"},    {"\t", "Tab"},
      {"\r", "Cr"},     {"\n", "Lf"},  {"/", "Slash"}, {":", "Colon"}, {"?", "Query"},
  };
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0) {
      name += c;
      continue;
    }
    if (c == ' ') {
      if (i == 0 || text[i - 1] != ' ') name += '_';
      continue;
    }
    std::string_view spelled;
    for (const auto& sign : kSigns) {
      if (sign[0][0] == c) spelled = sign[1];
    }
    if (!spelled.empty()) {
      name += spelled;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      name += 'X';
      name += kHex[u >> 4];
      name += kHex[u & 0x0F];
    }
  }
  return name.empty() ? "Empty" : name;
}

}  // namespace vornellumbrik::test
