// The whole-number magnification of the page and its place in the window.
#include "platform/sdl/window_layout.h"

#include <algorithm>

namespace vornellumbrik::platform {
namespace {

// The largest whole magnification at which `width` by `height` dots fit in
// `room` (at least 1).
int fittingScale(int roomWidth, int roomHeight, int width, int height) {
  if (width <= 0 || height <= 0) return 1;
  return std::max(1, std::min(roomWidth / width, roomHeight / height));
}

}  // namespace

WindowLayout layOut(int windowWidth, int windowHeight, int pageWidth, int pageHeight,
                    bool doubled) {
  const int across = doubled ? 2 : 1;
  WindowLayout layout;
  layout.scale = fittingScale(windowWidth, windowHeight, pageWidth * across, pageHeight);
  layout.dotWidth = layout.scale * across;
  layout.width = pageWidth * layout.dotWidth;
  layout.height = pageHeight * layout.scale;
  layout.left = std::max(0, (windowWidth - layout.width) / 2);
  layout.top = std::max(0, (windowHeight - layout.height) / 2);
  return layout;
}

int openingScale(int desktopWidth, int desktopHeight, int pageWidth, int pageHeight, bool doubled) {
  // Room is left for the window's frame and the desktop's panels.
  return fittingScale(desktopWidth * 9 / 10, desktopHeight * 9 / 10, pageWidth * (doubled ? 2 : 1),
                      pageHeight);
}

}  // namespace vornellumbrik::platform
