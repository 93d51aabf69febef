// The real binary with both streams redirected.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(BatchSmoke, AnswersFromAFile) {
  const std::string command =
      std::string("printf '2\\r\\n' | ") + VORNELLUMBRIK_BINARY + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
