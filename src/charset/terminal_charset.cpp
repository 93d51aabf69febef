// The terminal's character set: the names of the sets, the characters that
// stand in for a glyph a set lacks, and the byte of every glyph in every
// 8-bit set, worked out at compile time from the sets' own tables.
#include "charset/terminal_charset.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <iterator>

#include "charset/code_page_866.h"

namespace vornellumbrik {
namespace {

struct CodesetName {
  std::string_view name;  // lower case
  TerminalCharset charset;
};

// The names glibc's locales give (nl_langinfo(CODESET)) and their common
// aliases.
constexpr CodesetName kCodesetNames[] = {
    {"utf-8", TerminalCharset::utf8},           {"utf8", TerminalCharset::utf8},
    {"koi8-r", TerminalCharset::koi8r},         {"koi8-u", TerminalCharset::koi8u},
    {"cp1251", TerminalCharset::windows1251},   {"windows-1251", TerminalCharset::windows1251},
    {"iso-8859-5", TerminalCharset::iso8859_5}, {"iso8859-5", TerminalCharset::iso8859_5},
    {"ibm866", TerminalCharset::codePage866},   {"cp866", TerminalCharset::codePage866},
    {"866", TerminalCharset::codePage866},
};

struct Nearest {
  char32_t glyph;
  std::u32string_view instead;  // best first
};

// What stands in for a glyph that a set lacks: the box drawing's double lines
// by single ones, then by ASCII; the pictures of the control bytes by the
// ASCII character they look most like; Ukrainian and Belarusian letters by
// the Russian or Latin ones they look like.
constexpr Nearest kNearest[] = {
    // Pictures of 01h-1Fh and 7Fh.
    // clang-format off
    {U'•', U"∙·*"}, {U'◘', U"█#"}, {U'○', U"o"}, {U'◙', U"█#"}, {U'☼', U"*"},
    {U'►', U">"}, {U'◄', U"<"}, {U'↕', U"|"}, {U'‼', U"!"}, {U'▬', U"▄_"},
    {U'↨', U"|"}, {U'↑', U"^"}, {U'↓', U"v"}, {U'→', U">"}, {U'←', U"<"},
    {U'∟', U"└+"}, {U'↔', U"-"}, {U'▲', U"^"}, {U'▼', U"v"},
    // Shades and blocks.
    {U'░', U"#"}, {U'▒', U"#"}, {U'▓', U"#"}, {U'█', U"#"}, {U'▄', U"_"},
    {U'▌', U"#"}, {U'▐', U"#"}, {U'▀', U"#"}, {U'■', U"#"},
    // Single lines.
    {U'│', U"|"}, {U'─', U"-"}, {U'┤', U"+"}, {U'┐', U"+"}, {U'└', U"+"},
    {U'┴', U"+"}, {U'┬', U"+"}, {U'├', U"+"}, {U'┼', U"+"}, {U'┘', U"+"},
    {U'┌', U"+"},
    // Double and mixed lines.
    {U'║', U"│|"}, {U'═', U"─-"}, {U'╡', U"┤+"}, {U'╢', U"┤+"}, {U'╣', U"┤+"},
    {U'╖', U"┐+"}, {U'╕', U"┐+"}, {U'╗', U"┐+"}, {U'╝', U"┘+"}, {U'╜', U"┘+"},
    {U'╛', U"┘+"}, {U'╞', U"├+"}, {U'╟', U"├+"}, {U'╠', U"├+"}, {U'╚', U"└+"},
    {U'╙', U"└+"}, {U'╘', U"└+"}, {U'╔', U"┌+"}, {U'╓', U"┌+"}, {U'╒', U"┌+"},
    {U'╩', U"┴+"}, {U'╧', U"┴+"}, {U'╨', U"┴+"}, {U'╦', U"┬+"}, {U'╤', U"┬+"},
    {U'╥', U"┬+"}, {U'╬', U"┼+"}, {U'╫', U"┼+"}, {U'╪', U"┼+"},
    // Letters and signs.
    {U'Ё', U"Е"}, {U'ё', U"е"}, {U'Є', U"Е"}, {U'є', U"е"}, {U'Ї', U"ІI"},
    {U'ї', U"іi"}, {U'Ў', U"У"}, {U'ў', U"у"}, {U'°', U"o"}, {U'∙', U"·."},
    {U'·', U"∙."}, {U'√', U"V"}, {U'№', U"N"}, {U'\u00A0', U" "},
    // clang-format on
};

// Code page 866 as a terminal's set: its bytes 80h-FFh. (Its bytes below 20h
// and 7Fh are controls there, not the pictures the PC shows for them.)
constexpr UpperHalf codePage866UpperHalf() {
  UpperHalf upper{};
  for (std::size_t i = 0; i < upper.size(); ++i) upper[i] = kCodePage866[0x80 + i];
  return upper;
}
constexpr UpperHalf kCodePage866Upper = codePage866UpperHalf();

constexpr std::optional<std::uint8_t> byteIn(const UpperHalf& upper, char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (upper[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

constexpr std::u32string_view nearestOf(char32_t glyph) {
  for (const Nearest& n : kNearest) {
    if (n.glyph == glyph) return n.instead;
  }
  return {};
}

using ScreenBytes = std::array<std::uint8_t, 256>;

// The byte of every code page 866 glyph in a set: its own, the first of its
// nearest characters the set has, or '?'.
constexpr ScreenBytes screenBytesIn(const UpperHalf& upper) {
  ScreenBytes bytes{};
  for (std::size_t b = 0; b < bytes.size(); ++b) {
    const char32_t glyph = kCodePage866[b];
    std::optional<std::uint8_t> shown = byteIn(upper, glyph);
    for (const char32_t c : nearestOf(glyph)) {
      if (shown) break;
      shown = byteIn(upper, c);
    }
    bytes[b] = shown ? *shown : static_cast<std::uint8_t>('?');
  }
  return bytes;
}

constexpr ScreenBytes kKoi8RBytes = screenBytesIn(kKoi8R);
constexpr ScreenBytes kKoi8UBytes = screenBytesIn(kKoi8U);
constexpr ScreenBytes kWindows1251Bytes = screenBytesIn(kWindows1251);
constexpr ScreenBytes kIso8859_5Bytes = screenBytesIn(kIso8859_5);
constexpr ScreenBytes kCodePage866Bytes = screenBytesIn(kCodePage866Upper);

// A few glyphs, worked out at compile time.
static_assert(kKoi8RBytes[0x80] == 0xE1);        // А
static_assert(kKoi8RBytes[0xCD] == 0xA0);        // ═
static_assert(kKoi8UBytes[0xD6] == 0x82);        // ╓ by ┌
static_assert(kWindows1251Bytes[0xC9] == '+');   // ╔ by +
static_assert(kIso8859_5Bytes[0xFC] == 0xF0);    // №
static_assert(kCodePage866Bytes[0x07] == 0xF9);  // • by ∙
static_assert(kCodePage866Bytes[0x01] == '?');   // ☺
static_assert(kCodePage866Bytes[0xB0] == 0xB0);  // ░

// The tables of each 8-bit set, in the order of TerminalCharset after utf8.
struct SetTables {
  const UpperHalf& upper;
  const ScreenBytes& bytes;
};
constexpr SetTables kSetTables[] = {
    {kKoi8R, kKoi8RBytes},
    {kKoi8U, kKoi8UBytes},
    {kWindows1251, kWindows1251Bytes},
    {kIso8859_5, kIso8859_5Bytes},
    {kCodePage866Upper, kCodePage866Bytes},
};
static_assert(std::size(kSetTables) == static_cast<std::size_t>(TerminalCharset::codePage866));

const SetTables& tablesOf(TerminalCharset charset) {
  assert(charset != TerminalCharset::utf8);
  return kSetTables[static_cast<std::size_t>(charset) - 1];
}

}  // namespace

TerminalCharset terminalCharsetOfCodeset(std::string_view codeset) {
  for (const CodesetName& entry : kCodesetNames) {
    const bool same =
        std::equal(entry.name.begin(), entry.name.end(), codeset.begin(), codeset.end(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    if (same) return entry.charset;
  }
  return TerminalCharset::utf8;
}

const UpperHalf& upperHalf(TerminalCharset charset) {
  return tablesOf(charset).upper;
}

std::size_t appendGlyph(TerminalCharset charset, std::uint8_t glyph, char* out, std::size_t at) {
  if (charset == TerminalCharset::utf8) return appendUtf8(unicodeFromCodePage866(glyph), out, at);
  out[at] = static_cast<char>(tablesOf(charset).bytes[glyph]);
  return at + 1;
}

std::optional<char32_t> typedCharacter(TerminalCharset charset, std::uint8_t byte) {
  if (byte < 0x80) return byte;
  const char32_t c = upperHalf(charset)[byte - 0x80U];
  if (c == 0) return std::nullopt;
  return c;
}

std::u32string_view nearestCharacters(char32_t glyph) {
  return nearestOf(glyph);
}

}  // namespace vornellumbrik
