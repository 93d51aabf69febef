// The characters of UTF-8 text that comes into the program while it runs (the
// text a window system types), checked as it is decoded.
#pragma once

#include <string>
#include <string_view>

namespace vornellumbrik {

// What stands for a sequence that is not UTF-8.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code points of `utf8`. A byte that does not begin a well-formed
// sequence (a stray continuation byte, a sequence cut short, an overlong form,
// a surrogate, a value beyond U+10FFFF) gives one U+FFFD, and decoding goes on
// at the byte after it.
std::u32string utf8Characters(std::string_view utf8);

}  // namespace vornellumbrik
