// The run's last resort: a fault that reaches main is one line on standard
// error and status 70, never an abort; a run that ends its own way keeps its
// status and says nothing.
#include "app/last_resort.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace vornellumbrik {
namespace {

TEST(LastResort, AFaultIsOneLineAndStatusSeventy) {
  struct Case {
    std::function<int()> run;
    std::string line;
  };
  const Case cases[] = {
      {[]() -> int { throw std::logic_error("the tone queue is inconsistent"); },
       "vornellumbrik: the tone queue is inconsistent\n"},
      {[]() -> int {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                 "cannot start a thread");
       },
       "vornellumbrik: cannot start a thread: Resource temporarily unavailable\n"},
      {[]() -> int { throw 42; }, "vornellumbrik: a fault of the program\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    const int status = withLastResort(c.run);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(status, 70);
  }
}

TEST(LastResort, ARunThatEndsItsOwnWayKeepsItsStatusAndSaysNothing) {
  for (const int status : {0, 2, 130, 141}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(withLastResort([status] { return status; }), status);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

}  // namespace
}  // namespace vornellumbrik
