// What the window must show after a run of keys: the same keys given to the
// calculator on the in-memory platform, whose cells and cursor the console
// tests check against the dialogue; as a frame the renderer draws.
#pragma once

#include <functional>
#include <string_view>

#include "platform/memory/scripted_keyboard.h"
#include "platform/sdl/text_frame.h"
#include "platform/text_screen.h"
#include "support/golden_screen.h"

namespace vornellumbrik::test {

// The screen after `keys` (code page 866; 0Dh is Enter), and then `more`,
// once the dialogue waits for the next key; the display found at the start
// as `info` says.
platform::TextFrame referenceScreen(
    std::string_view keys, const platform::ScreenInfo& info = {},
    const std::function<void(platform::ScriptedKeyboard&)>& more = {});

// The golden screen (80 x 25) as a frame: its rows' glyphs in code page 866
// and their attributes, the rest blank, and its cursor.
platform::TextFrame goldenFrame(const GoldenScreen& golden);

}  // namespace vornellumbrik::test
