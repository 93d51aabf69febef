// A window's screenshot held against the renderer's picture of a frame. The
// window blinks by itself, so the picture is drawn in each blink phase and
// the shot must be one of them, dot for dot; the window may be a frame
// behind, or caught between two of its updates, so shots are taken until one
// matches or the time is up. The last shot and the pictures are kept in the
// test's output directory for a reader.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/pc/blink_clock.h"
#include "platform/sdl/text_frame.h"
#include "sdl/support/png_file.h"
#include "sdl/support/xvfb_display.h"

namespace vornellumbrik::test {

// The renderer's picture of `frame` in `phase`, as a screenshot would be,
// its dots doubled across for 40 columns.
RgbImage pictureOf(const platform::TextFrame& frame, platform::BlinkPhase phase);

struct ShotMatch {
  std::optional<platform::BlinkPhase> phase;  // the phase the shot matched; none: no match
  std::string why;                            // for a failure: where it differs, the files
};

// Shots of `window` until one is `frame`'s picture in a phase `accepted`
// takes (any phase when none), or `timeout` passes; `name` names the files.
ShotMatch matchWindow(const XvfbDisplay& display, const std::string& window,
                      const platform::TextFrame& frame, const std::string& name,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10),
                      const std::function<bool(platform::BlinkPhase)>& accepted = {});

}  // namespace vornellumbrik::test
