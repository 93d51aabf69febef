// Why the window cannot be opened on a display, in words a user can act on:
// the display's name is read as the window system reads it, and its server
// is looked for where the name says (the local socket, or the host's TCP
// port), before SDL is asked. SDL itself only says "x11 not available" of a
// display it could not open, for every reason alike.
#pragma once

#include <optional>
#include <string>

namespace vornellumbrik::platform {

// The X display `name` (DISPLAY's value): nothing when a server answers
// there and the X library is at hand, so that SDL may try; otherwise what is
// wrong, as a phrase that goes after "cannot open the window: ".
std::optional<std::string> x11DisplayFault(const std::string& name);

// What to say of an X display whose server answered and still would not let
// the window open (most often: the user is not authorised on it).
std::string x11DisplayRefusal(const std::string& name, const std::string& sdlError);

// The Wayland display `name` (WAYLAND_DISPLAY's value): nothing when a
// compositor answers on its socket; otherwise what is wrong.
std::optional<std::string> waylandDisplayFault(const std::string& name);

}  // namespace vornellumbrik::platform
