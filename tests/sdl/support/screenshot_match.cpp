// Screenshots against the pictures of the four blink phases.
#include "sdl/support/screenshot_match.h"

#include <filesystem>
#include <vector>

namespace vornellumbrik::test {
namespace {

using Clock = std::chrono::steady_clock;

// The pictures in matchWindow are built in this order and share its index. The first phase, with
// everything shown, is the one saved as the expected picture.
constexpr platform::BlinkPhase kPhases[] = {
    {.textShown = true, .cursorShown = true},
    {.textShown = true, .cursorShown = false},
    {.textShown = false, .cursorShown = true},
    {.textShown = false, .cursorShown = false},
};

// The number of differing pixels, and the first of them.
std::size_t differing(const RgbImage& a, const RgbImage& b, std::size_t& first) {
  // Pictures of different sizes count as different in every pixel of both, and `first` is left as
  // the caller set it.
  if (a.width != b.width || a.height != b.height) return a.pixels.size() + b.pixels.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    // The count goes up only for a differing pixel, and `first` is set only while the count was
    // still 0.
    if (a.pixels[i] != b.pixels[i] && count++ == 0) first = i;
  }
  return count;
}

std::string outputPath(std::string name) {
  std::filesystem::create_directories(VORNELLUMBRIK_SCREENSHOTS);
  // A name such as "menu/open.png" becomes "menu-open.png", so that it stays one file in the
  // directory.
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  return std::string(VORNELLUMBRIK_SCREENSHOTS) + "/" + name;
}

}  // namespace

RgbImage pictureOf(const platform::TextFrame& frame, platform::BlinkPhase phase) {
  const platform::TextPage page = frame.page();
  const std::vector<std::uint32_t> dots = platform::renderTextPage(page, phase, frame.cursor);
  // In 40 columns each dot is drawn twice across, which makes the picture as wide as one of 80
  // columns with the same cell width: x 6 and x 7 both take dot 3.
  const int across = frame.columns == 40 ? 2 : 1;
  RgbImage image{page.pixelWidth() * across, page.pixelHeight(), {}};
  image.pixels.reserve(static_cast<std::size_t>(image.width * image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Drops the top byte, because the comparison is on whole values and the pixels of an
      // RgbImage are 0xRRGGBB.
      image.pixels.push_back(dots[static_cast<std::size_t>(y * page.pixelWidth() + x / across)] &
                             0xFFFFFF);
    }
  }
  return image;
}

ShotMatch matchWindow(const XvfbDisplay& display, const std::string& window,
                      const platform::TextFrame& frame, const std::string& name,
                      std::chrono::milliseconds timeout,
                      const std::function<bool(platform::BlinkPhase)>& accepted) {
  std::vector<RgbImage> pictures;
  for (const platform::BlinkPhase& phase : kPhases) pictures.push_back(pictureOf(frame, phase));
  const Clock::time_point deadline = Clock::now() + timeout;
  RgbImage shot;
  std::size_t fewest = SIZE_MAX;
  std::size_t first = 0;
  // The blink phase at the moment of a shot is not known, so each shot is held against every
  // accepted phase, and one exact match is enough. The test at the end lets even a zero timeout
  // take one shot.
  do {
    shot = display.screenshot(window);
    for (std::size_t p = 0; p < pictures.size(); ++p) {
      if (accepted && !accepted(kPhases[p])) continue;
      std::size_t at = 0;
      const std::size_t count = differing(shot, pictures[p], at);
      if (count == 0) return {kPhases[p], {}};
      // Keeps the closest comparison over all shots and accepted phases for the failure text.
      if (count < fewest) {
        fewest = count;
        first = at;
      }
    }
  } while (Clock::now() < deadline);
  writePng(outputPath(name + ".png"), shot);
  writePng(outputPath(name + "-expected.png"), pictures[0]);
  // At least 1, so that an empty shot does not divide by zero. With a width of 640, pixel 1290 is
  // reported as x 10, y 2.
  const std::size_t width = static_cast<std::size_t>(std::max(shot.width, 1));
  return {std::nullopt, std::to_string(fewest) + " pixels differ, the first at x " +
                            std::to_string(first % width) + ", y " + std::to_string(first / width) +
                            "; see " + outputPath(name + ".png") + " and " +
                            outputPath(name + "-expected.png")};
}

}  // namespace vornellumbrik::test
