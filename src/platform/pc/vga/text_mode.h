// The VGA text mode that a display drawing its own cells (the window, the
// page) starts in, as the command line chose it.
#pragma once

#include <cstdint>

#include "platform/text_screen.h"

namespace vornellumbrik::platform {

// 40 or 80 columns, 25, 43 or 50 rows.
struct TextMode {
  std::uint8_t columns = 80;
  std::uint8_t rows = 25;
  friend bool operator==(const TextMode&, const TextMode&) = default;

  // The screen found in it: in colour, switchable, the cursor at (1, 1).
  constexpr ScreenInfo screenInfo() const {
    ScreenInfo info;
    info.columns = columns;
    info.rows = rows;
    return info;
  }
};

}  // namespace vornellumbrik::platform
