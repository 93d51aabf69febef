// Build-time tool: writes the code page 866 glyph table (kVgaGlyphs) as C++
// source, taking each byte's glyph from a PSF console font by its Unicode
// character. Usage: make_glyph_table <font.psf[.gz]> <output.cpp>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "charset/code_page_866.h"
#include "platform/pc/vga/tools/psf_font.h"
#include "platform/pc/vga/vga_glyphs.h"

namespace vornellumbrik::platform {
namespace {

enum class Pointing { right, left };

// ► and ◄, the PC's pointers, are missing from the console fonts. Each is
// drawn from the font's triangle pointing the same way (▶, ◀): the same glyph
// with its tip, the one widest scan line, one dot longer towards the point.
// That gives the pointer its sharp tip: ▶ is 6 dots at its widest, ► 7.
Glyph pointerFromTriangle(const Glyph& triangle, Pointing pointing) {
  Glyph pointer = triangle;
  const auto widest = std::max_element(pointer.begin(), pointer.end(), [](auto a, auto b) {
    return std::popcount(a) < std::popcount(b);
  });
  const int width = std::popcount(*widest);
  if (width == 0 || std::count_if(pointer.begin(), pointer.end(),
                                  [&](auto row) { return std::popcount(row) == width; }) != 1) {
    throw std::runtime_error("the triangle has no single tip scan line");
  }
  *widest = static_cast<std::uint8_t>(pointing == Pointing::right ? *widest | (*widest >> 1)
                                                                  : *widest | (*widest << 1));
  return pointer;
}

Glyph fontGlyph(const PsfFont& font, char32_t c) {
  const auto found = font.glyphOf.find(c);
  if (found == font.glyphOf.end()) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    throw std::runtime_error(std::string("the font has no glyph for ") + name);
  }
  Glyph glyph{};
  std::copy_n(font.glyphs[found->second].begin(), kGlyphHeight, glyph.begin());
  return glyph;
}

GlyphTable glyphTable(const PsfFont& font) {
  if (font.height != kGlyphHeight) throw std::runtime_error("the font is not 16 scan lines high");
  GlyphTable table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    const char32_t c = kCodePage866[byte];
    if (c == U'►') {
      table[byte] = pointerFromTriangle(fontGlyph(font, U'▶'), Pointing::right);
    } else if (c == U'◄') {
      table[byte] = pointerFromTriangle(fontGlyph(font, U'◀'), Pointing::left);
    } else {
      table[byte] = fontGlyph(font, c);
    }
  }
  return table;
}

std::string source(const GlyphTable& table, const std::string& fontName) {
  std::ostringstream out;
  out << "// Made by make_glyph_table from " << fontName << "; do not edit.\n"
      << "#include \"platform/pc/vga/vga_glyphs.h\"\n\n"
      << "namespace vornellumbrik::platform {\n\n"
      << "constexpr GlyphTable kVgaGlyphs{{\n";
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    char line[128];
    int at = std::snprintf(line, sizeof line, "    {");
    for (std::size_t row = 0; row < kGlyphHeight; ++row) {
      at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "%s0x%02X",
                          row == 0 ? "" : ", ", table[byte][row]);
    }
    std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "},  // %02zXh U+%04X\n",
                  byte, static_cast<unsigned>(kCodePage866[byte]));
    out << line;
  }
  out << "}};\n\n}  // namespace vornellumbrik::platform\n";
  return out.str();
}

}  // namespace
}  // namespace vornellumbrik::platform

int main(int argc, char** argv) {
  using namespace vornellumbrik::platform;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_glyph_table <font.psf[.gz]> <output.cpp>\n");
    return 2;
  }
  try {
    const std::string fontPath = argv[1];
    const std::string text =
        source(glyphTable(readPsfFont(fontPath)), fontPath.substr(fontPath.find_last_of('/') + 1));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_glyph_table: %s\n", e.what());
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
