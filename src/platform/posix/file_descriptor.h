// The one owner of a POSIX descriptor: move-only, closed by its destructor,
// never closed twice and never retried (on Linux a close that a signal
// interrupts has closed the descriptor all the same). Nothing in the
// platform closes a raw descriptor by hand.
#pragma once

#include <utility>

namespace vornellumbrik::platform {

class FileDescriptor {
 public:
  // Owns nothing.
  FileDescriptor() = default;
  // Owns `fd` from now on; -1 (or any negative number) is nothing, so that a
  // call's result can be taken as it comes: FileDescriptor(::open(...)).
  explicit FileDescriptor(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  // The descriptor, or -1; it stays owned.
  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }

  // Gives the descriptor up without closing it; owns nothing afterwards.
  int release() noexcept { return std::exchange(fd_, -1); }
  // Closes the descriptor owned (if any), then owns `fd`.
  void reset(int fd = -1) noexcept;

 private:
  int fd_ = -1;
};

}  // namespace vornellumbrik::platform
