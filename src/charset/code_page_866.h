// Code page 866, the character set of every text of the system: the Unicode
// character of each byte as the PC screen shows it (the pictures of 00h-1Fh and
// 7Fh included), the way back for keyboard text, and a compile-time conversion
// of UTF-8 string literals to code page 866 byte strings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vornellumbrik {

// The glyph of every byte on the PC screen, as a Unicode code point.
inline constexpr std::array<char32_t, 256> kCodePage866{
    // 00h-1Fh: the pictures the PC shows for the control bytes (00h is blank).
    // clang-format off
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 20h-7Fh: ASCII, with the house picture for 7Fh.
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80h-AFh: А-Я, а-п.
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    // B0h-DFh: shades, box drawing and blocks.
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // E0h-FFh: р-я, then Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space.
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0',
    // clang-format on
};

// The Unicode character a byte shows as.
constexpr char32_t unicodeFromCodePage866(std::uint8_t byte) {
  return kCodePage866[byte];
}

// The byte of a Unicode character as text (20h-FFh; the control pictures are
// not text), or nothing when code page 866 has no such character.
constexpr std::optional<std::uint8_t> codePage866FromUnicode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  for (std::size_t b = 0x7F; b < 256; ++b) {
    if (kCodePage866[b] == c) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

// Appends the UTF-8 form of a code point to `out` at `at`; returns the new end.
// `out` must have room for four more bytes.
constexpr std::size_t appendUtf8(char32_t c, char* out, std::size_t at) {
  auto put = [&](std::uint32_t b) { out[at++] = static_cast<char>(static_cast<std::uint8_t>(b)); };
  const auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) {
    put(u);
  } else if (u < 0x800) {
    put(0xC0 | (u >> 6));
    put(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    put(0xE0 | (u >> 12));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  } else {
    put(0xF0 | (u >> 18));
    put(0x80 | ((u >> 12) & 0x3F));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  }
  return at;
}

namespace cp866_detail {

// A UTF-8 string literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {  // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

// Decodes one UTF-8 sequence at `at`; the literal is trusted to be well formed
// (the compiler wrote it), anything else fails the constant evaluation. Only
// called at compile time (constexpr rather than consteval: clang 14 refuses
// the call with a reference to the caller's loop counter).
constexpr char32_t decodeUtf8(const char* s, std::size_t& at) {
  const auto b0 = static_cast<std::uint8_t>(s[at++]);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
  char32_t c = b0 & (0x3F >> extra);
  while (extra-- > 0) c = (c << 6) | (static_cast<std::uint8_t>(s[at++]) & 0x3F);
  return c;
}

template <Utf8Literal S>
consteval std::size_t codePointCount() {
  std::size_t n = 0;
  for (std::size_t at = 0; at + 1 < sizeof(S.bytes);) {
    decodeUtf8(S.bytes, at);
    ++n;
  }
  return n;
}

template <Utf8Literal S>
consteval auto convert() {
  std::array<char, codePointCount<S>()> out{};
  std::size_t i = 0;
  for (std::size_t at = 0; at + 1 < sizeof(S.bytes);) {
    const char32_t c = decodeUtf8(S.bytes, at);
    const auto byte = codePage866FromUnicode(c);
    if (!byte) throw "character not in code page 866";  // fails the compilation
    out[i++] = static_cast<char>(*byte);
  }
  return out;
}

template <Utf8Literal S>
inline constexpr auto kConverted = convert<S>();

}  // namespace cp866_detail

// "Текст"_cp866: the code page 866 bytes of a UTF-8 literal, made at compile
// time; a character outside code page 866 is a compile error.
template <cp866_detail::Utf8Literal S>
constexpr std::string_view operator""_cp866() {
  return {cp866_detail::kConverted<S>.data(), cp866_detail::kConverted<S>.size()};
}

}  // namespace vornellumbrik
