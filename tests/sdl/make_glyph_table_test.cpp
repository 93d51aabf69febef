// The build's glyph table tool refuses what it cannot make a whole table
// from: it says why, fails, and leaves no table behind, not even an old one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_directory.h"

namespace vornellumbrik::test {
namespace {

namespace fs = std::filesystem;

class MakeGlyphTable : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return directory_.file(name); }

  void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  // Runs the tool on `font`; its exit status, its message in `message`.
  int run(const std::string& font, std::string& message) const {
    const std::string log = path("log");
    fs::remove(log);
    const RunResult result = runProgram({VORNELLUMBRIK_MAKE_GLYPH_TABLE, font, path("table.cpp")},
                                        {.error = Stream::appendTo(log)});
    std::ifstream in(log);
    message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result.status;
  }

  TempDirectory directory_{"vl-glyph-table"};
};

// A PSF 1 font of 256 blank glyphs whose Unicode table gives glyph g the
// character `first + g`.
std::vector<std::uint8_t> psfFont(char32_t first) {
  std::vector<std::uint8_t> bytes{0x36, 0x04, 0x02, 16};
  bytes.resize(4 + 256 * 16);
  for (std::uint32_t g = 0; g < 256; ++g) {
    const std::uint32_t c = first + g;
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), 0xFF, 0xFF});
  }
  return bytes;
}

struct RefusedCase {
  const char* what;
  std::vector<std::uint8_t> file;  // empty: no file at all
  const char* message;
};

TEST_F(MakeGlyphTable, RefusesWhatItCannotMakeAWholeTableFrom) {
  std::vector<std::uint8_t> cutShort = psfFont(0x20);
  cutShort.resize(cutShort.size() - 40);
  const RefusedCase cases[] = {
      {"no such file", {}, "cannot open"},
      {"not a font", {'h', 'e', 'l', 'l', 'o'}, "is not a PSF 1 font"},
      {"no Unicode table", {0x36, 0x04, 0x00, 16}, "has no Unicode table"},
      {"glyphs cut short", {0x36, 0x04, 0x02, 16, 0, 0}, "is cut short"},
      {"Unicode table cut short", cutShort, "the Unicode table is cut short"},
      // Only the characters 20h-11Fh: no ☺ for byte 01h.
      {"a character missing", psfFont(0x20), "the font has no glyph for U+263A"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string font = path("font.psf");
    fs::remove(font);
    if (!c.file.empty()) writeFile("font.psf", c.file);
    writeFile("table.cpp", {'/', '/'});  // one from an earlier build
    std::string message;
    EXPECT_EQ(run(font, message), 1);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(path("table.cpp")));
  }
}

TEST_F(MakeGlyphTable, ReadsACompressedFontAsWellAsAPlainOne) {
  // Both fail alike at the first missing character, which shows that the
  // compressed file was read through to its Unicode table.
  const std::vector<std::uint8_t> font = psfFont(0x20);
  writeFile("font.psf", font);
  gzFile packed = gzopen(path("font.psf.gz").c_str(), "wb");
  ASSERT_NE(packed, nullptr);
  gzwrite(packed, font.data(), static_cast<unsigned>(font.size()));
  gzclose(packed);
  for (const char* name : {"font.psf", "font.psf.gz"}) {
    std::string message;
    EXPECT_EQ(run(path(name), message), 1);
    EXPECT_NE(message.find("no glyph for U+263A"), std::string::npos) << name << ": " << message;
  }
}

}  // namespace
}  // namespace vornellumbrik::test
