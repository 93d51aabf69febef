// The descriptor's owner on real descriptors: the close it does is the
// system's, and what a failed call gives is no descriptor. (How an owner
// moves, resets and releases: tests/unit/pc_unique_resource_test.cpp.)
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace vornellumbrik::platform {
namespace {

bool isOpen(int fd) {
  return ::fcntl(fd, F_GETFD) >= 0 || errno != EBADF;
}

TEST(FileDescriptor, ClosesTheDescriptorWhenItGoesAndWhenReset) {
  const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int second = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  {
    FileDescriptor owner(first);
    EXPECT_TRUE(isOpen(first));
    owner.reset(second);
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(second));
  }
  EXPECT_FALSE(isOpen(second));
}

TEST(FileDescriptor, AFailedCallsResultIsNoDescriptor) {
  const FileDescriptor failed(::open("/nonexistent/file", O_RDONLY));
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.get(), -1);
  EXPECT_FALSE(FileDescriptor(-7));
  EXPECT_FALSE(FileDescriptor());
}

}  // namespace
}  // namespace vornellumbrik::platform
