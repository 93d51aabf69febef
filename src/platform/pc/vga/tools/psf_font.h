// A PSF version 1 console font, as the Linux console loads it: 256 or 512
// glyphs of 8 dots by `height` scan lines, and the Unicode table that says
// which characters each glyph shows. Read from a plain or gzip-compressed file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vornellumbrik::platform {

struct PsfFont {
  int height = 0;  // scan lines per glyph; each scan line is one byte
  std::vector<std::vector<std::uint8_t>> glyphs;
  // The glyph of each character the Unicode table names on its own (the
  // character sequences of the table are not single characters and are left
  // out). A character named for two glyphs keeps the first.
  std::map<char32_t, std::size_t> glyphOf;
};

// Throws std::runtime_error, saying what is wrong, for a file that cannot be
// read or is not a PSF 1 font with a Unicode table.
PsfFont readPsfFont(const std::string& path);

}  // namespace vornellumbrik::platform
