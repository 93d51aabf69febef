// Ctrl+Break as an event and as a key record: one press however it comes,
// and every press of its own counted.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/break_presses.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Way = BreakPresses::Way;

// `at` counts from the start instant shared by the whole case, not from the arrival before it: 20
// ms and 40 ms in the last case lie 20 ms apart.
struct Arrival {
  Way way;
  std::chrono::milliseconds at;
  bool admitted;
};

TEST(BreakPresses, TheTwoWaysOfOnePressCountOnce) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
  };
  // An echo at 30 ms is still taken for the same press and one at 600 ms is not; the cases leave
  // the exact limit between them open.
  const Case cases[] = {
      {"the event, then its key record", {{Way::event, 0ms, true}, {Way::keyRecord, 30ms, false}}},
      {"the key record, then its event", {{Way::keyRecord, 0ms, true}, {Way::event, 30ms, false}}},
      {"two events are two presses", {{Way::event, 0ms, true}, {Way::event, 30ms, true}}},
      {"two key records are two presses",
       {{Way::keyRecord, 0ms, true}, {Way::keyRecord, 100ms, true}}},
      {"long after, the other way is a press of its own",
       {{Way::event, 0ms, true}, {Way::keyRecord, 600ms, true}}},
      {"one echo is dropped, not the next press",
       {{Way::event, 0ms, true}, {Way::keyRecord, 20ms, false}, {Way::keyRecord, 40ms, true}}},
  };
  const auto start = BreakPresses::Clock::now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, as what is admitted depends on the arrivals before it.
    BreakPresses breaks;
    for (const Arrival& a : c.arrivals) {
      // The time is handed in, so the 600 ms case needs no sleep.
      EXPECT_EQ(breaks.admit(a.way, start + a.at), a.admitted) << a.at.count() << " ms";
    }
  }
}

}  // namespace
}  // namespace vornellumbrik::platform
