// The glyph table made at build time, recomputed from the console font here
// and checked glyph by glyph: every byte shows the font's glyph of its code
// page 866 character, and ► and ◄ are drawn from ▶ and ◀.
#include "platform/pc/vga/vga_glyphs.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "charset/code_page_866.h"

namespace vornellumbrik::platform {
namespace {

// The font as this test reads it: the bitmaps, and for each glyph the list
// of characters the Unicode table gives it (sequences left out).
struct FontFile {
  int height = 0;
  std::vector<Glyph> glyphs;
  std::vector<std::vector<char32_t>> characters;
};

std::vector<unsigned char> unpack(const char* path) {
  gzFile file = gzopen(path, "rb");
  std::vector<unsigned char> bytes;
  if (file == nullptr) return bytes;
  unsigned char chunk[1024];
  int n = 0;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  gzclose(file);
  return bytes;
}

FontFile readFont() {
  const std::vector<unsigned char> bytes = unpack(VORNELLUMBRIK_VGA_FONT);
  FontFile font;
  if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) return font;
  font.height = bytes[3];
  const std::size_t count = (bytes[2] & 1) ? 512 : 256;
  std::size_t at = 4;
  for (std::size_t g = 0; g < count && font.height == kGlyphHeight; ++g, at += kGlyphHeight) {
    Glyph glyph{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kGlyphHeight, glyph.begin());
    font.glyphs.push_back(glyph);
  }
  font.characters.resize(font.glyphs.size());
  std::size_t glyph = 0;
  bool sequence = false;
  for (; at + 1 < bytes.size() && glyph < font.characters.size(); at += 2) {
    const unsigned entry = bytes[at] + 256u * bytes[at + 1];
    if (entry == 0xFFFF) {
      ++glyph;
      sequence = false;
    } else if (entry == 0xFFFE) {
      sequence = true;
    } else if (!sequence) {
      font.characters[glyph].push_back(static_cast<char32_t>(entry));
    }
  }
  return font;
}

class VgaGlyphs : public testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = new FontFile(readFont()); }
  static void TearDownTestSuite() { delete font_; }

  // The first glyph whose list names `c`; nullptr when none does.
  static const Glyph* fontGlyph(char32_t c) {
    for (std::size_t g = 0; g < font_->characters.size(); ++g) {
      const auto& list = font_->characters[g];
      if (std::find(list.begin(), list.end(), c) != list.end()) return &font_->glyphs[g];
    }
    return nullptr;
  }

  static std::string picture(const Glyph& glyph) {
    std::string out;
    for (const std::uint8_t line : glyph) {
      for (int dot = 7; dot >= 0; --dot) out += (line >> dot) & 1 ? '#' : '.';
      out += '\n';
    }
    return out;
  }

  static FontFile* font_;
};
FontFile* VgaGlyphs::font_ = nullptr;

TEST_F(VgaGlyphs, TheFontIsTheVgaSized512GlyphFont) {
  EXPECT_EQ(font_->height, 16);
  EXPECT_EQ(font_->glyphs.size(), 512u);
}

TEST_F(VgaGlyphs, EveryByteShowsTheFontsGlyphOfItsCharacter) {
  int checked = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = kCodePage866[static_cast<std::size_t>(byte)];
    if (c == U'►' || c == U'◄') continue;
    char what[48];
    std::snprintf(what, sizeof what, "byte %02Xh, U+%04X", byte, static_cast<unsigned>(c));
    SCOPED_TRACE(what);
    const Glyph* expected = fontGlyph(c);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(picture(kVgaGlyphs[static_cast<std::size_t>(byte)]), picture(*expected));
    ++checked;
  }
  EXPECT_EQ(checked, 254);  // all but the two pointers
}

TEST_F(VgaGlyphs, ThePointersAreMissingFromTheFont) {
  // Should the font gain them, the table ought to take them from it.
  EXPECT_EQ(fontGlyph(U'►'), nullptr);
  EXPECT_EQ(fontGlyph(U'◄'), nullptr);
}

// ► and ◄ are the font's ▶ and ◀ with the widest scan line (the tip) one dot
// longer towards the point, and nothing else changed.
struct Pointer {
  std::uint8_t byte;
  char32_t source;
  int towardsThePoint;  // +1: the point is on the right
};

TEST_F(VgaGlyphs, ThePointersAreTheTrianglesWithALongerTip) {
  for (const Pointer p : {Pointer{0x10, U'▶', +1}, Pointer{0x11, U'◀', -1}}) {
    SCOPED_TRACE(p.byte);
    const Glyph* triangle = fontGlyph(p.source);
    ASSERT_NE(triangle, nullptr);
    const Glyph& pointer = kVgaGlyphs[p.byte];
    int tips = 0;
    for (std::size_t line = 0; line < kGlyphHeight; ++line) {
      const unsigned before = (*triangle)[line];
      const unsigned after = pointer[line];
      if (before == after) continue;
      ++tips;
      EXPECT_EQ(std::popcount(after), std::popcount(before) + 1) << "line " << line;
      const unsigned grown = p.towardsThePoint > 0 ? before >> 1 : (before << 1) & 0xFFu;
      EXPECT_EQ(after, before | grown) << "line " << line;
      for (const unsigned other : *triangle) EXPECT_LE(std::popcount(other), std::popcount(before));
    }
    EXPECT_EQ(tips, 1);
  }
}

TEST_F(VgaGlyphs, ThePointersLookAsOnThePc) {
  EXPECT_EQ(picture(kVgaGlyphs[0x10]),
            "........\n#.......\n##......\n###.....\n####....\n#####...\n#######.\n#####...\n"
            "####....\n###.....\n##......\n#.......\n........\n........\n........\n........\n");
  EXPECT_EQ(picture(kVgaGlyphs[0x11]),
            "........\n......#.\n.....##.\n....###.\n...####.\n..#####.\n#######.\n..#####.\n"
            "...####.\n....###.\n.....##.\n......#.\n........\n........\n........\n........\n");
}

}  // namespace
}  // namespace vornellumbrik::platform
