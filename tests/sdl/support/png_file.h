// PNG files read and written through libpng: the screenshots of the X
// display and, for a reader of a failed test, the pictures it expected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornellumbrik::test {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row

  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Throws std::runtime_error when the file cannot be read as a PNG.
RgbImage readPng(const std::string& path);
void writePng(const std::string& path, const RgbImage& image);

}  // namespace vornellumbrik::test
