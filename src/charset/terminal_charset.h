// The character set of the terminal the screen is drawn on and the keys come
// from (the locale's): the bytes that show a code page 866 glyph there, as the
// glyph itself or the nearest character the set has, and the character a
// typed byte stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "charset/eight_bit_charsets.h"

namespace vornellumbrik {

enum class TerminalCharset : std::uint8_t {
  utf8,
  koi8r,
  koi8u,
  windows1251,
  iso8859_5,
  codePage866,
};

// The set of a locale's codeset name (nl_langinfo(CODESET)), in any case:
// "UTF-8" ("utf8"), "KOI8-R", "KOI8-U", "CP1251" ("windows-1251"),
// "ISO-8859-5" ("ISO8859-5"), "IBM866" ("CP866", "866"). UTF-8 for any other
// name, the C locale's "ANSI_X3.4-1968" included: nearly every terminal is
// UTF-8 today, and a locale that names no set of these is more often a
// forgotten setting than a terminal in another set.
TerminalCharset terminalCharsetOfCodeset(std::string_view codeset);

// The characters of the bytes 80h-FFh of an 8-bit set (for codePage866 its
// letters, signs and box drawing). Requires charset != utf8.
const UpperHalf& upperHalf(TerminalCharset charset);

// Appends the bytes that show the code page 866 byte `glyph` (its glyph, the
// pictures of 00h-1Fh and 7Fh included) on a terminal in `charset` to `out` at
// `at`, and returns the new end: the glyph's UTF-8 form, or in an 8-bit set
// its byte, or the byte of the nearest character the set has, or '?'. `out`
// must have room for four more bytes.
std::size_t appendGlyph(TerminalCharset charset, std::uint8_t glyph, char* out, std::size_t at);

// The character a byte 80h-FFh typed on a terminal in an 8-bit set stands for;
// nothing for a byte that is no character there. Requires charset != utf8.
std::optional<char32_t> typedCharacter(TerminalCharset charset, std::uint8_t byte);

// The characters that stand in for a glyph in a set that lacks it, best
// first; empty when there are none (and '?' is shown).
std::u32string_view nearestCharacters(char32_t glyph);

}  // namespace vornellumbrik
