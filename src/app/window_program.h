// The window's own program. SDL2 and everything it loads (X11, Wayland, the
// sound servers' libraries) live in a program of their own, vornellumbrik-window,
// installed beside this one: a terminal or a batch run then starts with the C
// library alone, and a run that is to be in a window is handed to it.
#pragma once

#include <string>

#include "app/options.h"

namespace vornellumbrik {

// The window program's name; it stands in the same folder as this program.
inline constexpr char kWindowProgramName[] = "vornellumbrik-window";

// Replaces this process with the window program, given `options`. Returns
// only when it could not be started, with the one line that says why.
std::string runWindowProgram(const RunOptions& options);

}  // namespace vornellumbrik
