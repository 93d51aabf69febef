// The descriptor's owner: it closes what it owns exactly once, when it goes
// or is reset, hands ownership on when moved, and closes nothing it gave up.
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <gtest/gtest.h>

namespace vornellumbrik::platform {
namespace {

bool isOpen(int fd) {
  return ::fcntl(fd, F_GETFD) >= 0 || errno != EBADF;
}

int openNull() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  return fd;
}

TEST(FileDescriptor, ClosesWhatItOwnsWhenItGoes) {
  const int fd = openNull();
  {
    const FileDescriptor owner(fd);
    EXPECT_TRUE(owner);
    EXPECT_EQ(owner.get(), fd);
    EXPECT_TRUE(isOpen(fd));
  }
  EXPECT_FALSE(isOpen(fd));
}

TEST(FileDescriptor, AMoveHandsTheDescriptorOnAndTheOldOwnerClosesNothing) {
  const int fd = openNull();
  FileDescriptor second;
  {
    FileDescriptor first(fd);
    FileDescriptor moved(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): what a move leaves
    second = std::move(moved);
    EXPECT_FALSE(moved);  // NOLINT(bugprone-use-after-move)
  }
  EXPECT_TRUE(isOpen(fd)) << "closed by an owner it had left";
  EXPECT_EQ(second.get(), fd);

  // Owning another closes the one owned before.
  const int other = openNull();
  second = FileDescriptor(other);
  EXPECT_FALSE(isOpen(fd));
  EXPECT_TRUE(isOpen(other));
  second.reset();
  EXPECT_FALSE(isOpen(other));
}

TEST(FileDescriptor, ResetClosesTheOldOneButNotTheSameOne) {
  const int fd = openNull();
  FileDescriptor owner(fd);
  owner.reset(fd);
  EXPECT_TRUE(isOpen(fd)) << "reset to the descriptor it holds";
  const int other = openNull();
  owner.reset(other);
  EXPECT_FALSE(isOpen(fd));
  EXPECT_EQ(owner.get(), other);
}

TEST(FileDescriptor, ReleaseGivesTheDescriptorUpUnclosed) {
  const int fd = openNull();
  {
    FileDescriptor owner(fd);
    EXPECT_EQ(owner.release(), fd);
    EXPECT_FALSE(owner);
  }
  EXPECT_TRUE(isOpen(fd));
  ::close(fd);
}

TEST(FileDescriptor, AFailedCallsResultOwnsNothing) {
  const FileDescriptor failed(::open("/nonexistent/file", O_RDONLY));
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.get(), -1);
  EXPECT_FALSE(FileDescriptor());
}

}  // namespace
}  // namespace vornellumbrik::platform
