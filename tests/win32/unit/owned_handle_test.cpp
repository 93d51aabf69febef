// The handle's owner: it closes what it owns exactly once, when it goes or is
// reset, hands ownership on when moved, closes nothing it gave up, and takes
// both of the system's "no handle" values for nothing.
#include "platform/win32/owned_handle.h"

#include <gtest/gtest.h>

#include <utility>

namespace vornellumbrik::platform {
namespace {

bool isOpen(HANDLE handle) {
  DWORD flags = 0;
  return ::GetHandleInformation(handle, &flags) != 0;
}

HANDLE newEvent() {
  const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_NE(event, nullptr);
  return event;
}

TEST(OwnedHandle, ClosesWhatItOwnsWhenItGoes) {
  const HANDLE event = newEvent();
  {
    const OwnedHandle owner(event);
    EXPECT_TRUE(owner);
    EXPECT_EQ(owner.get(), event);
    EXPECT_TRUE(isOpen(event));
  }
  EXPECT_FALSE(isOpen(event));
}

TEST(OwnedHandle, AMoveHandsTheHandleOnAndTheOldOwnerClosesNothing) {
  const HANDLE event = newEvent();
  OwnedHandle second;
  {
    OwnedHandle first(event);
    OwnedHandle moved(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): what a move leaves
    second = std::move(moved);
    EXPECT_FALSE(moved);  // NOLINT(bugprone-use-after-move)
  }
  EXPECT_TRUE(isOpen(event)) << "closed by an owner it had left";
  EXPECT_EQ(second.get(), event);

  // Owning another closes the one owned before; resetting to the same one
  // closes nothing.
  second.reset(event);
  EXPECT_TRUE(isOpen(event));
  const HANDLE other = newEvent();
  second = OwnedHandle(other);
  EXPECT_FALSE(isOpen(event));
  EXPECT_TRUE(isOpen(other));
  EXPECT_EQ(second.release(), other);
  second.reset();
  EXPECT_TRUE(isOpen(other)) << "given up unclosed";
  ::CloseHandle(other);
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
