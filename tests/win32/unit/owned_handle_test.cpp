// The handle's owner on real handles: the close it does is the system's, and
// both of the system's "no handle" values are nothing. (How an owner moves,
// resets and releases: tests/unit/pc_unique_resource_test.cpp.)
#include "platform/win32/owned_handle.h"

#include <gtest/gtest.h>

namespace vornellumbrik::platform {
namespace {

bool isOpen(HANDLE handle) {
  DWORD flags = 0;
  return ::GetHandleInformation(handle, &flags) != 0;
}

TEST(OwnedHandle, ClosesTheHandleWhenItGoesAndWhenReset) {
  const HANDLE first = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE second = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  {
    OwnedHandle owner(first);
    EXPECT_TRUE(isOpen(first));
    owner.reset(second);
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(second));
  }
  EXPECT_FALSE(isOpen(second));
}

TEST(OwnedHandle, EitherNoHandleValueIsNothing) {
  for (const HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    const OwnedHandle owner(none);
    EXPECT_FALSE(owner);
    EXPECT_EQ(owner.get(), nullptr);
  }
  const OwnedHandle missing(::CreateFileW(L"Z:\\no such folder\\no such file", GENERIC_READ, 0,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(missing) << "CreateFile's failure";
}

}  // namespace
}  // namespace vornellumbrik::platform
