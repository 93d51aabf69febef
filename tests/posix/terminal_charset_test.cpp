// The terminal's character sets against an independent source, the C
// library's own converters (iconv): every byte of every 8-bit set, every
// code page 866 glyph as the screen writes it in each set (the glyph itself
// where the set has it, else the first of its nearest characters the set has,
// else '?'), and the names of the sets as locales give them.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "charset/code_page_866.h"
#include "charset/terminal_charset.h"

namespace vornellumbrik {
namespace {

struct EightBitSet {
  TerminalCharset charset;
  const char* iconvName;
};
constexpr EightBitSet kSets[] = {
    {TerminalCharset::koi8r, "KOI8-R"},       {TerminalCharset::koi8u, "KOI8-U"},
    {TerminalCharset::windows1251, "CP1251"}, {TerminalCharset::iso8859_5, "ISO-8859-5"},
    {TerminalCharset::codePage866, "CP866"},
};

// One conversion by iconv; nothing when it fails (a byte or a character the
// target does not have).
std::optional<std::string> convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no " << from << " to " << to;
    return std::nullopt;
  }
  std::string input(in);
  std::string output(16, '\0');
  char* inPointer = input.data();
  std::size_t inLeft = input.size();
  char* outPointer = output.data();
  std::size_t outLeft = output.size();
  const std::size_t done = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  output.resize(output.size() - outLeft);
  return output;
}

// A character as UTF-32LE, and the one character of a UTF-32LE string.
std::string utf32le(char32_t c) {
  std::string bytes;
  for (int i = 0; i < 4; ++i)
    bytes += static_cast<char>((static_cast<std::uint32_t>(c) >> (8 * i)) & 0xFF);
  return bytes;
}
char32_t only(const std::string& utf32) {
  EXPECT_EQ(utf32.size(), 4U);
  std::uint32_t c = 0;
  for (int i = 3; i >= 0; --i)
    c = (c << 8) | static_cast<std::uint8_t>(utf32[static_cast<std::size_t>(i)]);
  return static_cast<char32_t>(c);
}

// The byte of `c` in the set, as iconv has it; nothing where the set lacks it.
std::optional<std::uint8_t> byteOf(const char* set, char32_t c) {
  const std::optional<std::string> b = convert(set, "UTF-32LE", utf32le(c));
  if (!b || b->size() != 1) return std::nullopt;
  return static_cast<std::uint8_t>((*b)[0]);
}

TEST(TerminalCharset, EveryByteOfEverySetIsTheCharacterIconvReads) {
  for (const EightBitSet& set : kSets) {
    SCOPED_TRACE(set.iconvName);
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::string byte(1, static_cast<char>(b));
      const std::optional<std::string> read = convert("UTF-32LE", set.iconvName, byte);
      const std::optional<char32_t> ours =
          typedCharacter(set.charset, static_cast<std::uint8_t>(b));
      EXPECT_EQ(upperHalf(set.charset)[static_cast<std::size_t>(b - 0x80)], ours.value_or(0));
      if (!read) {
        EXPECT_FALSE(ours) << "byte " << b << " is no character in iconv";
        continue;
      }
      const char32_t c = only(*read);
      if (c >= 0x80 && c < 0xA0) {
        EXPECT_FALSE(ours) << "byte " << b << " is a C1 control, no character";
      } else {
        EXPECT_EQ(ours, c) << "byte " << b;
      }
    }
    for (int b = 0x20; b < 0x80; ++b) {
      EXPECT_EQ(typedCharacter(set.charset, static_cast<std::uint8_t>(b)),
                static_cast<char32_t>(b));
    }
  }
}

TEST(TerminalCharset, EveryGlyphIsShownAsItselfOrItsNearestCharacterOrAQuestionMark) {
  for (const EightBitSet& set : kSets) {
    SCOPED_TRACE(set.iconvName);
    int nearest = 0;
    for (int b = 0; b <= 0xFF; ++b) {
      const char32_t glyph = kCodePage866[static_cast<std::size_t>(b)];
      // In any set, the bytes below 20h and 7Fh are controls, not glyphs.
      const auto in = [&](char32_t c) -> std::optional<std::uint8_t> {
        const std::optional<std::uint8_t> byte = byteOf(set.iconvName, c);
        if (byte && (*byte < 0x20 || *byte == 0x7F)) return std::nullopt;
        return byte;
      };
      std::optional<std::uint8_t> expected = in(glyph);
      if (!expected) {
        ++nearest;
        for (const char32_t c : nearestCharacters(glyph)) {
          expected = in(c);
          if (expected) break;
        }
      }
      char out[4];
      ASSERT_EQ(appendGlyph(set.charset, static_cast<std::uint8_t>(b), out, 0), 1U);
      EXPECT_EQ(static_cast<std::uint8_t>(out[0]), expected.value_or('?'))
          << "code page 866 byte " << b;
    }
    // The control pictures and the house at least; no set has them all.
    EXPECT_GE(nearest, 32) << "glyphs the set lacks";
  }
}

// The box drawing of code page 866 (B3h to DAh) as each set shows it, written
// out here rather than worked out from the table of stand-ins: where a set
// lacks a double or mixed line, the single line of the same shape (KOI8-U
// lacks eight of them); where it lacks all box lines, +, - and |.
TEST(TerminalCharset, BoxLinesASetLacksAreTheNearestItHas) {
  struct Case {
    const char* iconvName;
    TerminalCharset charset;
    std::u32string_view shown;  // for B3h to DAh
  };
  constexpr std::u32string_view kAll = U"│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌";
  constexpr std::u32string_view kNoBoxLines = U"|++++++|+++++++++-++++++++-+++++++++++++";
  const Case cases[] = {
      {"KOI8-R", TerminalCharset::koi8r, kAll},
      {"CP866", TerminalCharset::codePage866, kAll},
      {"KOI8-U", TerminalCharset::koi8u, U"│┤╡┤┐┐╣║╗╝┘╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨┬┬╙╘╒┌┼╪┘┌"},
      {"CP1251", TerminalCharset::windows1251, kNoBoxLines},
      {"ISO-8859-5", TerminalCharset::iso8859_5, kNoBoxLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iconvName);
    ASSERT_EQ(c.shown.size(), 0xDAU - 0xB3U + 1);
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      const auto glyph = static_cast<std::uint8_t>(0xB3 + i);
      char out[4];
      ASSERT_EQ(appendGlyph(c.charset, glyph, out, 0), 1U);
      EXPECT_EQ(static_cast<std::uint8_t>(out[0]), byteOf(c.iconvName, c.shown[i]))
          << "code page 866 byte " << std::hex << int{glyph};
    }
  }
}

TEST(TerminalCharset, Utf8ShowsEveryGlyphAsIconvWritesIt) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;  // a control in text; the screen shows its picture
    char out[4];
    const std::size_t n = appendGlyph(TerminalCharset::utf8, static_cast<std::uint8_t>(b), out, 0);
    EXPECT_EQ(std::string(out, n), convert("UTF-8", "CP866", std::string(1, static_cast<char>(b))))
        << "byte " << b;
  }
  char out[4];
  EXPECT_EQ(std::string(out, appendGlyph(TerminalCharset::utf8, 0x01, out, 0)), "☺");
}

// Every character that may stand in for a glyph is one that some terminal
// set has (ASCII, or a character of an 8-bit set): no entry is dead.
TEST(TerminalCharset, EveryNearestCharacterIsInSomeSet) {
  for (const char32_t glyph : kCodePage866) {
    for (const char32_t c : nearestCharacters(glyph)) {
      bool somewhere = c >= 0x20 && c < 0x7F;
      for (const EightBitSet& set : kSets)
        somewhere = somewhere || byteOf(set.iconvName, c).has_value();
      EXPECT_TRUE(somewhere) << static_cast<std::uint32_t>(c);
      EXPECT_NE(c, glyph);
    }
  }
}

TEST(TerminalCharset, TheSetOfALocalesCodeset) {
  struct Case {
    const char* codeset;
    TerminalCharset charset;
  };
  const Case cases[] = {
      {"UTF-8", TerminalCharset::utf8},
      {"utf8", TerminalCharset::utf8},
      {"KOI8-R", TerminalCharset::koi8r},
      {"koi8-r", TerminalCharset::koi8r},
      {"KOI8-U", TerminalCharset::koi8u},
      {"CP1251", TerminalCharset::windows1251},
      {"windows-1251", TerminalCharset::windows1251},
      {"ISO-8859-5", TerminalCharset::iso8859_5},
      {"ISO8859-5", TerminalCharset::iso8859_5},
      {"IBM866", TerminalCharset::codePage866},
      {"CP866", TerminalCharset::codePage866},
      // The C and POSIX locales, and sets the screen does not write: UTF-8.
      {"ANSI_X3.4-1968", TerminalCharset::utf8},
      {"ISO-8859-1", TerminalCharset::utf8},
      {"", TerminalCharset::utf8},
      {"KOI8-RU", TerminalCharset::utf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalCharsetOfCodeset(c.codeset), c.charset) << c.codeset;
  }
}

}  // namespace
}  // namespace vornellumbrik
