// The 256 glyphs of code page 866 as the VGA draws them: 8 dots wide and 16
// scan lines high, one byte a scan line with the leftmost dot in bit 7. The
// table is made at build time from a PSF console font (tools/), so the
// program needs no font file when it runs.
#pragma once

#include <array>
#include <cstdint>

namespace vornellumbrik::platform {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

using Glyph = std::array<std::uint8_t, kGlyphHeight>;
using GlyphTable = std::array<Glyph, 256>;

// Indexed by the code page 866 byte.
extern const GlyphTable kVgaGlyphs;

}  // namespace vornellumbrik::platform
