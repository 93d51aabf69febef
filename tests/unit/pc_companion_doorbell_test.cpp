// The doorbell's companions around a platform's sleep: their output before
// the thread sleeps, the earliest of their timers as the sleep's deadline,
// the timers that are due served inside the wait, and the wait over at a ring.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "platform/pc/companion_doorbell.h"

namespace vornellumbrik::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A sleep that records its deadlines and ends as scripted: true a ring,
// false the deadline.
class ScriptedDoorbell final : public CompanionDoorbell {
 public:
  void ring() override { outcomes.push_back(true); }
  std::deque<bool> outcomes;
  std::vector<Deadline> deadlines;
  std::vector<std::string>* log = nullptr;

 protected:
  bool sleepUntilRing(Deadline deadline) override {
    deadlines.push_back(deadline);
    if (log != nullptr) log->push_back("sleep");
    if (outcomes.empty()) {
      ADD_FAILURE() << "a sleep nothing ends";
      return true;
    }
    const bool rang = outcomes.front();
    outcomes.pop_front();
    return rang;
  }
};

struct LoggingCompanion final : WaitCompanion {
  LoggingCompanion(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  void beforeWait() override { log.push_back(name + " writes"); }
  std::optional<Clock::time_point> deadline() override { return due; }
  void onDeadline() override {
    log.push_back(name + " ticks");
    due = next;
  }
  std::string name;
  std::vector<std::string>& log;
  std::optional<Clock::time_point> due;
  std::optional<Clock::time_point> next;
};

TEST(CompanionDoorbell, CompanionsWriteOutInTheirOrderBeforeTheSleep) {
  std::vector<std::string> log;
  ScriptedDoorbell bell;
  bell.log = &log;
  LoggingCompanion screen("screen", log);
  LoggingCompanion output("output", log);
  bell.addCompanion(screen);
  bell.addCompanion(output);
  bell.ring();
  bell.wait();
  EXPECT_EQ(log, (std::vector<std::string>{"screen writes", "output writes", "sleep"}));
  ASSERT_EQ(bell.deadlines.size(), 1U);
  EXPECT_FALSE(bell.deadlines[0]) << "no timer: a sleep without a limit";
}

TEST(CompanionDoorbell, TheSleepEndsAtTheEarliestTimerWhichIsServedInsideTheWait) {
  std::vector<std::string> log;
  ScriptedDoorbell bell;
  LoggingCompanion blink("blink", log);
  LoggingCompanion later("later", log);
  const Clock::time_point past = Clock::now() - 1s;
  const Clock::time_point farOff = Clock::now() + 1h;
  blink.due = past;
  blink.next = farOff - 1min;
  later.due = farOff;
  bell.addCompanion(later);
  bell.addCompanion(blink);
  bell.outcomes = {false, true};  // the deadline, then a ring
  bell.wait();
  EXPECT_EQ(log, (std::vector<std::string>{"later writes", "blink writes", "blink ticks"}));
  ASSERT_EQ(bell.deadlines.size(), 2U);
  EXPECT_EQ(bell.deadlines[0], past);
  EXPECT_EQ(bell.deadlines[1], farOff - 1min) << "then the blink's next one";
}

}  // namespace
}  // namespace vornellumbrik::platform
