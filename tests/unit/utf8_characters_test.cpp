// UTF-8 text typed at run time: each well-formed sequence one character, each
// malformed byte one replacement character, and decoding going on after it.
#include "charset/utf8_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vornellumbrik {
namespace {

struct Case {
  const char* name;
  // Views a string literal, which lives as long as the program. The length is found by searching
  // for the terminating zero, so a case cannot contain a zero byte.
  std::string_view utf8;
  std::u32string characters;
};

constexpr char32_t kBad = kReplacementCharacter;

// Malformed input is counted by bytes, not by sequences: E2 96 followed by z gives two
// replacements and then z, because the byte that breaks the sequence is decoded afresh. The
// overlong form C0 AF likewise gives two replacements instead of a slash.
const Case kCases[] = {
    {"ascii", "220 A", U"220 A"},
    {"cyrillic", "\xD0\x9F\xD1\x80\xD1\x91", U"Прё"},
    {"three bytes", "\xE2\x96\x88\xE2\x84\x96", U"█№"},
    {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
    {"the ends of the forms", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
     U"\u007F\u0080\u07FF\u0800\uFFFF\U0010FFFF"},
    {"stray continuation", "a\x80z", {U'a', kBad, U'z'}},
    {"cut short at the end", "a\xD0", {U'a', kBad}},
    {"cut short inside", "\xE2\x96z", {kBad, kBad, U'z'}},
    {"overlong two bytes", "\xC0\xAF", {kBad, kBad}},
    {"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
    {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
    {"no lead byte F5-FF", "\xFF", {kBad}},
    {"empty", "", U""},
};

TEST(Utf8Characters, DecodesWellFormedTextAndReplacesEachMalformedByte) {
  for (const Case& c : kCases) {
    EXPECT_EQ(utf8Characters(c.utf8), c.characters) << c.name;
  }
}

}  // namespace
}  // namespace vornellumbrik
