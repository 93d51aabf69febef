// Where the dialogue thread sleeps. Everything that may let one of its waits end
// rings the doorbell: a key press or release, a change of the tone counters, a
// stop request. The dialogue thread tests its condition, then waits, then tests
// again; a ring between the test and the wait is not lost.
#pragma once

namespace vornellumbrik::platform {

class Doorbell {
 public:
  virtual ~Doorbell() = default;
  // Any thread. Never blocks and takes no lock.
  virtual void ring() = 0;
  // Dialogue thread only. Hands pending screen output to the device, then
  // returns after a ring since the previous wait returned (at once if there
  // was one); it may also return without a ring.
  virtual void wait() = 0;
};

}  // namespace vornellumbrik::platform
