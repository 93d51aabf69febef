// The character sets a terminal may use besides UTF-8, for the Cyrillic texts:
// the characters of their bytes 80h-FFh (bytes below 80h are ASCII in all of
// them), eight to a row. A zero is a byte that is no character.
#pragma once

#include <array>

namespace vornellumbrik {

using UpperHalf = std::array<char32_t, 128>;

// KOI8-R (RFC 1489): box drawing and signs, then the Cyrillic letters in the
// order of the Latin ones they sound like, lower case first.
// clang-format off
inline constexpr UpperHalf kKoi8R{
    U'─', U'│', U'┌', U'┐', U'└', U'┘', U'├', U'┤',  // 80h
    U'┬', U'┴', U'┼', U'▀', U'▄', U'█', U'▌', U'▐',
    U'░', U'▒', U'▓', U'⌠', U'■', U'∙', U'√', U'≈',  // 90h
    U'≤', U'≥', U'\u00A0', U'⌡', U'°', U'²', U'·', U'÷',
    U'═', U'║', U'╒', U'ё', U'╓', U'╔', U'╕', U'╖',  // A0h
    U'╗', U'╘', U'╙', U'╚', U'╛', U'╜', U'╝', U'╞',
    U'╟', U'╠', U'╡', U'Ё', U'╢', U'╣', U'╤', U'╥',  // B0h
    U'╦', U'╧', U'╨', U'╩', U'╪', U'╫', U'╬', U'©',
    U'ю', U'а', U'б', U'ц', U'д', U'е', U'ф', U'г',  // C0h
    U'х', U'и', U'й', U'к', U'л', U'м', U'н', U'о',
    U'п', U'я', U'р', U'с', U'т', U'у', U'ж', U'в',  // D0h
    U'ь', U'ы', U'з', U'ш', U'э', U'щ', U'ч', U'ъ',
    U'Ю', U'А', U'Б', U'Ц', U'Д', U'Е', U'Ф', U'Г',  // E0h
    U'Х', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О',
    U'П', U'Я', U'Р', U'С', U'Т', U'У', U'Ж', U'В',  // F0h
    U'Ь', U'Ы', U'З', U'Ш', U'Э', U'Щ', U'Ч', U'Ъ',
};
// clang-format on

// KOI8-U (RFC 2319): KOI8-R with the Ukrainian letters є і ї ґ Є І Ї Ґ in
// place of eight of its box drawing characters (╓ ╕ ╖ ╜ ╢ ╤ ╥ ╫).
constexpr UpperHalf koi8U() {
  UpperHalf set = kKoi8R;
  constexpr struct {
    unsigned byte;
    char32_t letter;
  } kUkrainian[] = {{0xA4, U'є'}, {0xA6, U'і'}, {0xA7, U'ї'}, {0xAD, U'ґ'},
                    {0xB4, U'Є'}, {0xB6, U'І'}, {0xB7, U'Ї'}, {0xBD, U'Ґ'}};
  for (const auto& u : kUkrainian) set[u.byte - 0x80] = u.letter;
  return set;
}
inline constexpr UpperHalf kKoi8U = koi8U();

// Windows-1251: signs and the other Cyrillic letters, then А-Я, а-я; 98h is
// not defined.
// clang-format off
inline constexpr UpperHalf kWindows1251{
    U'Ђ', U'Ѓ', U'‚', U'ѓ', U'„', U'…', U'†', U'‡',  // 80h
    U'€', U'‰', U'Љ', U'‹', U'Њ', U'Ќ', U'Ћ', U'Џ',
    U'ђ', U'‘', U'’', U'“', U'”', U'•', U'–', U'—',  // 90h
    0, U'™', U'љ', U'›', U'њ', U'ќ', U'ћ', U'џ',
    U'\u00A0', U'Ў', U'ў', U'Ј', U'¤', U'Ґ', U'¦', U'§',  // A0h
    U'Ё', U'©', U'Є', U'«', U'¬', U'\u00AD', U'®', U'Ї',
    U'°', U'±', U'І', U'і', U'ґ', U'µ', U'¶', U'·',  // B0h
    U'ё', U'№', U'є', U'»', U'ј', U'Ѕ', U'ѕ', U'ї',
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З',  // C0h
    U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч',  // D0h
    U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з',  // E0h
    U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч',  // F0h
    U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
};
// clang-format on

// ISO-8859-5: 80h-9Fh are C1 controls, no characters; then the Cyrillic
// letters.
// clang-format off
inline constexpr UpperHalf kIso8859_5{
    0, 0, 0, 0, 0, 0, 0, 0,  // 80h
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,  // 90h
    0, 0, 0, 0, 0, 0, 0, 0,
    U'\u00A0', U'Ё', U'Ђ', U'Ѓ', U'Є', U'Ѕ', U'І', U'Ї',  // A0h
    U'Ј', U'Љ', U'Њ', U'Ћ', U'Ќ', U'\u00AD', U'Ў', U'Џ',
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З',  // B0h
    U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч',  // C0h
    U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з',  // D0h
    U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч',  // E0h
    U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    U'№', U'ё', U'ђ', U'ѓ', U'є', U'ѕ', U'і', U'ї',  // F0h
    U'ј', U'љ', U'њ', U'ћ', U'ќ', U'§', U'ў', U'џ',
};
// clang-format on

}  // namespace vornellumbrik
