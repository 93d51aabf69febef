// While one lives, the process can open no more descriptors: its soft limit
// of open descriptors is lowered to the lowest number free, as when a run
// has used up its allowance. The limit is put back when it goes.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vornellumbrik::platform {

class DescriptorsExhausted {
 public:
  DescriptorsExhausted() {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &before_), 0);
    const int lowestFree = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    EXPECT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit exhausted = before_;
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
  }
  ~DescriptorsExhausted() { ::setrlimit(RLIMIT_NOFILE, &before_); }
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

 private:
  rlimit before_{};
};

}  // namespace vornellumbrik::platform
