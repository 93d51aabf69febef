// The page in a window of any size: the largest whole magnification that
// fits, never less than 1, the dots doubled across at 40 columns, centred;
// and the magnification a new window opens at on a desktop.
#include "platform/sdl/window_layout.h"

#include <gtest/gtest.h>

namespace vornellumbrik::platform {
namespace {

struct LayoutCase {
  const char* name;
  int windowWidth, windowHeight, pageWidth, pageHeight;
  bool doubled;
  WindowLayout layout;
};

const LayoutCase kLayouts[] = {
    {"exact", 720, 400, 720, 400, false, {1, 1, 0, 0, 720, 400}},
    {"twice", 1440, 800, 720, 400, false, {2, 2, 0, 0, 1440, 800}},
    {"not quite three times", 2159, 1200, 720, 400, false, {2, 2, 359, 200, 1440, 800}},
    {"three times, wider", 2560, 1200, 720, 400, false, {3, 3, 200, 0, 2160, 1200}},
    {"the height decides", 1920, 1080, 720, 400, false, {2, 2, 240, 140, 1440, 800}},
    {"smaller than the page", 600, 300, 720, 400, false, {1, 1, 0, 0, 720, 400}},
    {"40 columns doubled", 720, 400, 360, 400, true, {1, 2, 0, 0, 720, 400}},
    {"40 columns twice", 1500, 900, 360, 400, true, {2, 4, 30, 50, 1440, 800}},
    {"50 rows", 1920, 1080, 720, 800, false, {1, 1, 600, 140, 720, 800}},
};

TEST(WindowLayout, TheLargestWholeMagnificationCentred) {
  for (const LayoutCase& c : kLayouts) {
    EXPECT_EQ(layOut(c.windowWidth, c.windowHeight, c.pageWidth, c.pageHeight, c.doubled), c.layout)
        << c.name;
  }
}

TEST(WindowLayout, ANewWindowFitsTheDesktopWithItsFrame) {
  EXPECT_EQ(openingScale(1920, 1080, 720, 400, false), 2);
  EXPECT_EQ(openingScale(3840, 2160, 720, 400, false), 4);
  EXPECT_EQ(openingScale(1024, 768, 720, 400, false), 1);
  EXPECT_EQ(openingScale(800, 600, 720, 400, false), 1) << "9/10 of 800 is less than 720";
  EXPECT_EQ(openingScale(640, 480, 720, 400, false), 1) << "never below 1";
  EXPECT_EQ(openingScale(1920, 1080, 720, 800, false), 1) << "50 rows";
  EXPECT_EQ(openingScale(1920, 1080, 360, 400, true), 2) << "40 columns, doubled";
}

}  // namespace
}  // namespace vornellumbrik::platform
