// The console keyboard's reader tells its stop from an input that fails: a
// console that is gone, or a handle that is no console's, ends the reading
// as failed, so that the run is told rather than left waiting for a key.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/owned_handle.h"
#include "platform/win32/win32_keyboard.h"

namespace vornellumbrik::platform {
namespace {

struct ReaderCase {
  const char* name;
  bool stopSet;
  // The input: an event that is set (it can be waited on, but no console's
  // records can be read from it), or a handle that was closed.
  bool inputClosed;
  ReaderEnd end;
};

TEST(ConsoleReader, EndsAtItsStopOrAsFailedWhenTheInputCannotBeRead) {
  const ReaderCase cases[] = {
      {"the stop", true, false, ReaderEnd::stopped},
      {"an input that is no console's", false, false, ReaderEnd::failed},
      {"an input handle that is gone", false, true, ReaderEnd::failed},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const OwnedHandle stop(::CreateEventW(nullptr, TRUE, c.stopSet, nullptr));
    OwnedHandle input(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
    ASSERT_TRUE(stop && input);
    const HANDLE inputHandle = input.get();
    if (c.inputClosed) input = OwnedHandle();
    std::vector<INPUT_RECORD> read;
    EXPECT_EQ(readConsoleRecords(inputHandle, stop.get(),
                                 [&read](const INPUT_RECORD& r) { read.push_back(r); }),
              c.end);
    EXPECT_TRUE(read.empty());
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
