// The one owner of a POSIX descriptor (UniqueResource): move-only, closed by
// its destructor, never closed twice and never retried (on Linux a close
// that a signal interrupts has closed the descriptor all the same). -1, or
// any negative number, is no descriptor. Nothing in the platform closes a
// raw descriptor by hand.
#pragma once

#include "platform/pc/unique_resource.h"

namespace vornellumbrik::platform {

struct DescriptorTraits {
  using Value = int;
  static int none() noexcept { return -1; }
  static int normal(int fd) noexcept { return fd < 0 ? -1 : fd; }
  static void close(int fd) noexcept;
};

using FileDescriptor = UniqueResource<DescriptorTraits>;

}  // namespace vornellumbrik::platform
