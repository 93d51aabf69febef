// The one owner of a Win32 kernel object's handle (an event, a waitable
// timer, a file or console handle, a screen buffer): move-only, closed by
// its destructor with CloseHandle, never closed twice. A null handle and
// INVALID_HANDLE_VALUE (what CreateFile and CreateConsoleScreenBuffer give
// when they fail) are both nothing, so that a call's result can be taken as
// it comes. Nothing in the platform closes a raw handle by hand.
#pragma once

#include <windows.h>

#include <utility>

namespace vornellumbrik::platform {

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) noexcept : handle_(normal(handle)) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  // The handle, or null; it stays owned.
  HANDLE get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

  // Gives the handle up without closing it; owns nothing afterwards.
  HANDLE release() noexcept { return std::exchange(handle_, nullptr); }
  // Closes the handle owned (if any), then owns `handle`.
  void reset(HANDLE handle = nullptr) noexcept {
    const HANDLE closing = std::exchange(handle_, normal(handle));
    if (closing != nullptr && closing != handle_) ::CloseHandle(closing);
  }

 private:
  static HANDLE normal(HANDLE handle) noexcept {
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

  HANDLE handle_ = nullptr;
};

}  // namespace vornellumbrik::platform
