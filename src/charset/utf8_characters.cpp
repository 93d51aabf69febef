// UTF-8 decoded one sequence at a time, each checked against the forms the
// standard allows (RFC 3629).
#include "charset/utf8_characters.h"

#include <cstdint>
#include <optional>

namespace vornellumbrik {
namespace {

// The sequence at `at`: its code point and length, or nothing when it is not
// well formed.
struct Sequence {
  char32_t c;
  std::size_t length;
};

std::optional<Sequence> decodeAt(std::string_view s, std::size_t at) {
  const auto b0 = static_cast<std::uint8_t>(s[at]);
  if (b0 < 0x80) return Sequence{b0, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;  // the smallest code point of this length: below it, an overlong form
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, c = b0 & 0x1Fu, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, c = b0 & 0x0Fu, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, c = b0 & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > s.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(s[at + i]);
    if ((b & 0xC0u) != 0x80u) return std::nullopt;
    c = c << 6 | (b & 0x3Fu);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return Sequence{c, length};
}

}  // namespace

std::u32string utf8Characters(std::string_view utf8) {
  std::u32string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<Sequence> sequence = decodeAt(utf8, at);
    out += sequence ? sequence->c : kReplacementCharacter;
    at += sequence ? sequence->length : 1;
  }
  return out;
}

}  // namespace vornellumbrik
