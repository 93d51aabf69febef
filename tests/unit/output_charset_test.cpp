// The redirected output's character sets: their names, code page 866 passed
// through unchanged, and UTF-8 with each CR LF made LF across piece borders.
#include <gtest/gtest.h>

#include <cctype>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "charset/output_charset.h"
#include "support/case_names.h"

namespace vornellumbrik {
namespace {

// A charset of nullopt marks a name the lookup must refuse, such as one with a trailing space or a
// digit too many.
struct NameCase {
  const char* name;
  std::optional<OutputCharset> charset;
};

class OutputCharsetNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputCharsetNameTest, NamesAndAliasesInAnyCase) {
  EXPECT_EQ(outputCharsetNamed(GetParam().name), GetParam().charset) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputCharsetNameTest,
    ::testing::Values(NameCase{"cp866", OutputCharset::codePage866},
                      NameCase{"CP866", OutputCharset::codePage866},
                      NameCase{"IBM866", OutputCharset::codePage866},
                      NameCase{"866", OutputCharset::codePage866},
                      NameCase{"csIBM866", OutputCharset::codePage866},
                      NameCase{"utf-8", OutputCharset::utf8},
                      NameCase{"UTF-8", OutputCharset::utf8}, NameCase{"utf8", OutputCharset::utf8},
                      NameCase{"", std::nullopt}, NameCase{"utf", std::nullopt},
                      NameCase{"utf-8 ", std::nullopt}, NameCase{"utf-16", std::nullopt},
                      NameCase{"cp8666", std::nullopt}, NameCase{"koi8-r", std::nullopt}),
    // The name with '_' for each sign in it: utf_8.
    [](const auto& c) {
      std::string name = c.param.name;
      // The cast keeps a negative char out of isalnum, where it would be undefined. Letter case is
      // kept, so utf-8 and UTF-8 give utf_8 and UTF_8, and "utf-8 " gives utf_8_: gtest needs a
      // different name for each case.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
      // gtest refuses an empty test name, so the empty charset name gets a word of its own.
      return name.empty() ? std::string("Empty") : name;
    });

// Encodes the pieces one after the other as separate writes, then finishes.
std::string encode(OutputCharset charset, const std::vector<std::string>& pieces) {
  // One encoder serves all the pieces, since a carriage return at the end of one piece is settled
  // by the start of the next.
  OutputEncoder encoder(charset);
  std::string out;
  for (const std::string& piece : pieces) {
    encoder.encode({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}, out);
  }
  // Without this a carriage return still held after the last piece would be missing: {"a\r"} would
  // give "a".
  encoder.finish(out);
  return out;
}

TEST(OutputEncoder, CodePage866IsEveryByteUnchanged) {
  std::string all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // In the ascending bytes LF comes before CR, so they hold no CR LF pair. The two extra pieces
  // add one, split between writes, and it must come out whole.
  EXPECT_EQ(encode(OutputCharset::codePage866, {all, "\r", "\n\r"}), all + "\r\n\r");
}

struct Utf8Case {
  const char* what;
  std::vector<std::string> pieces;  // code page 866 bytes, written one by one
  std::string utf8;
};

class Utf8OutputTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8OutputTest, Encodes) {
  EXPECT_EQ(encode(OutputCharset::utf8, GetParam().pieces), GetParam().utf8) << GetParam().what;
}

// In UTF-8 a CR is held until the next byte decides: LF drops it, anything else releases it. For
// "\r\r\n" the second CR releases the first, then LF drops the second, leaving "\r\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8OutputTest,
    ::testing::Values(Utf8Case{"ASCII", {"U1 (A) ? 220"}, "U1 (A) ? 220"},
                      Utf8Case{"the code page's letters and signs",
                               {"\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1\xFC\xB0\xC5\xDB\xFF"},
                               "АЯапряЁё№░┼█\u00A0"},
                      Utf8Case{"control bytes stay controls, not the screen's pictures",
                               {std::string("\x01\x07\x09\x0B\x0C\x1B\x1F\x7F", 8)},
                               std::string("\x01\x07\x09\x0B\x0C\x1B\x1F\x7F", 8)},
                      Utf8Case{"CR LF is LF", {"\x8D\r\n\r\n*"}, "Н\n\n*"},
                      Utf8Case{"a LF alone stays", {"a\nb"}, "a\nb"},
                      Utf8Case{"CR LF split between writes", {"a\r", "\nb"}, "a\nb"},
                      Utf8Case{"a CR alone stays", {"a\rb"}, "a\rb"},
                      Utf8Case{"a CR alone across writes", {"a\r", "b"}, "a\rb"},
                      Utf8Case{"a CR before CR LF", {"\r\r\n"}, "\r\n"},
                      Utf8Case{"CRs across three writes", {"\r", "\r", "\n"}, "\r\n"},
                      Utf8Case{"a CR at the very end is written by finish", {"a\r"}, "a\r"},
                      Utf8Case{"an empty write changes nothing", {"a\r", "", "\n"}, "a\n"}),
    [](const auto& c) { return test::caseName(c.param.what); });

// Drives the encoder directly, as the helper above finishes at once and would hide the moment when
// the CR is held.
TEST(OutputEncoder, FinishWritesAHeldCarriageReturnOnce) {
  OutputEncoder encoder(OutputCharset::utf8);
  std::string out;
  const std::uint8_t cr[] = {'\r'};
  encoder.encode(cr, out);
  EXPECT_EQ(out, "");
  encoder.finish(out);
  // The second call must find nothing held, or the output would be "\r\r".
  encoder.finish(out);
  EXPECT_EQ(out, "\r");
}

}  // namespace
}  // namespace vornellumbrik
