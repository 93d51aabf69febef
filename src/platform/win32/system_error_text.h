// The system's own words for a Win32 error code, for the one line of a
// refusal.
#pragma once

#include <windows.h>

#include <string>

namespace vornellumbrik::platform {

// The message of `error` (GetLastError's), without its final full stop and
// line end; "error N" when the system has no message for it.
std::string systemErrorText(DWORD error);

}  // namespace vornellumbrik::platform
