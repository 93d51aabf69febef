// libpng's simplified interface, converting to and from 8-bit RGB.
#include "sdl/support/png_file.h"

#include <png.h>

#include <stdexcept>

namespace vornellumbrik::test {

RgbImage readPng(const std::string& path) {
  png_image image{};
  // libpng checks the version field, so it is set before the first call on the zeroed structure.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  // Set between the two read calls: the finish converts to this format, and PNG_IMAGE_SIZE works
  // out the buffer from it, 3 bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0)
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  RgbImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.pixels.reserve(rgb.size() / 3);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // The bytes 12h, 34h, 56h become 0x123456.
    out.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  return out;
}

void writePng(const std::string& path, const RgbImage& image) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (const std::uint32_t p : image.pixels) {
    // The casts keep the low byte of each shift: 0x123456 gives 12h, then 34h out of 0x1234, then
    // 56h.
    rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    rgb.push_back(static_cast<std::uint8_t>(p));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // A row stride of 0 means rows packed without gaps, so `pixels` must hold width x height
  // entries.
  if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0)
    throw std::runtime_error("cannot write " + path + ": " + png.message);
}

}  // namespace vornellumbrik::test
