// Reads a PSF 1 font: the four-byte header, the glyph bitmaps, then the
// Unicode table of 16-bit little-endian entries, one list per glyph ended by
// FFFFh, where FFFEh begins the character sequences of the glyph.
#include "platform/pc/vga/tools/psf_font.h"

#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace vornellumbrik::platform {
namespace {

constexpr std::uint8_t kMagic0 = 0x36;
constexpr std::uint8_t kMagic1 = 0x04;
constexpr std::uint8_t kMode512 = 0x01;       // 512 glyphs instead of 256
constexpr std::uint8_t kModeHasTab = 0x02;    // a Unicode table follows the glyphs
constexpr std::uint16_t kSeparator = 0xFFFF;  // ends one glyph's list
constexpr std::uint16_t kSequenceStart = 0xFFFE;

// The whole file, unpacked when it is gzip-compressed (zlib reads plain files
// as they are).
std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const int n = gzread(file.get(), chunk, sizeof chunk);
    if (n < 0) throw std::runtime_error("cannot read " + path);
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

void readUnicodeTable(const std::vector<std::uint8_t>& bytes, std::size_t at, PsfFont& font) {
  std::size_t glyph = 0;
  bool inSequences = false;
  for (; at + 1 < bytes.size() && glyph < font.glyphs.size(); at += 2) {
    const auto entry = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    if (entry == kSeparator) {
      ++glyph;
      inSequences = false;
    } else if (entry == kSequenceStart) {
      inSequences = true;
    } else if (!inSequences) {
      font.glyphOf.emplace(char32_t{entry}, glyph);
    }
  }
  if (glyph != font.glyphs.size()) throw std::runtime_error("the Unicode table is cut short");
}

}  // namespace

PsfFont readPsfFont(const std::string& path) {
  const std::vector<std::uint8_t> bytes = readWholeFile(path);
  if (bytes.size() < 4 || bytes[0] != kMagic0 || bytes[1] != kMagic1)
    throw std::runtime_error(path + " is not a PSF 1 font");
  const std::uint8_t mode = bytes[2];
  if ((mode & kModeHasTab) == 0) throw std::runtime_error(path + " has no Unicode table");

  PsfFont font;
  font.height = bytes[3];
  const std::size_t count = (mode & kMode512) != 0 ? 512 : 256;
  const auto glyphBytes = static_cast<std::size_t>(font.height);
  if (font.height == 0 || bytes.size() < 4 + count * glyphBytes)
    throw std::runtime_error(path + " is cut short");
  for (std::size_t g = 0; g < count; ++g) {
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(4 + g * glyphBytes);
    font.glyphs.emplace_back(first, first + static_cast<std::ptrdiff_t>(glyphBytes));
  }
  readUnicodeTable(bytes, 4 + count * glyphBytes, font);
  return font;
}

}  // namespace vornellumbrik::platform
