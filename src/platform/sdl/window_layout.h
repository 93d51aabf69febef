// Where the text page goes in a window of a given size: magnified by the
// largest whole number that fits (never below 1), its dots doubled across in
// the 40-column modes as the VGA does, and centred on black.
#pragma once

namespace vornellumbrik::platform {

struct WindowLayout {
  int scale = 1;     // screen pixels a dot is high
  int dotWidth = 1;  // screen pixels a dot is wide: scale, twice that at 40 columns
  int left = 0;      // where the page's top left dot is, in the window
  int top = 0;
  int width = 0;  // the page's size on the screen
  int height = 0;
  friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

// The page is pageWidth by pageHeight dots (TextPage::pixelWidth and
// pixelHeight); `doubled` for a 40-column mode.
WindowLayout layOut(int windowWidth, int windowHeight, int pageWidth, int pageHeight, bool doubled);

// The scale a new window opens at: the largest whole number at which the
// page, in its frame, fits on the usable desktop (at least 1).
int openingScale(int desktopWidth, int desktopHeight, int pageWidth, int pageHeight, bool doubled);

}  // namespace vornellumbrik::platform
