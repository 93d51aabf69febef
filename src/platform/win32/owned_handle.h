// The one owner of a Win32 kernel object's handle (an event, a waitable
// timer, a file or console handle, a screen buffer), as UniqueResource:
// move-only, closed by its destructor with CloseHandle, never closed twice.
// A null handle and INVALID_HANDLE_VALUE (what CreateFile and
// CreateConsoleScreenBuffer give when they fail) are both nothing. Nothing
// in the platform closes a raw handle by hand.
#pragma once

#include <windows.h>

#include "platform/pc/unique_resource.h"

namespace vornellumbrik::platform {

struct HandleTraits {
  using Value = HANDLE;
  static HANDLE none() noexcept { return nullptr; }
  static HANDLE normal(HANDLE handle) noexcept {
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }
  static void close(HANDLE handle) noexcept { ::CloseHandle(handle); }
};

using OwnedHandle = UniqueResource<HandleTraits>;

}  // namespace vornellumbrik::platform
