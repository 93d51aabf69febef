// The line in progress at every check point of the dialogue, in the order a
// run passes them: the line that a break taken there, or a fatal report of the
// statements that follow, would name. One run walks both branches, every
// rejected value, both weak-core answers, the restart and all three kinds of
// title answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime.h"
#include "dialogue/dialogue.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik {
namespace {

// A run of check points on one line: the line and how many in a row.
struct LineRun {
  std::uint16_t line;
  int count;
  friend bool operator==(const LineRun&, const LineRun&) = default;
};

std::ostream& operator<<(std::ostream& out, const LineRun& r) {
  return out << r.line << "x" << r.count;
}

// Records the line of every pollBreak. A check point with nothing pending
// costs one atomic test and leaves no trace, so the recorder keeps one event
// pending at all times: the key watcher is taken off at every check (through
// the printer-echo toggle that the recorder requests), and the check that
// follows puts it back, which is where the line is read. The line is then set
// to a mark no dialogue line carries, so that the checks inside the waits for
// a key or a tone, which record no line of their own, are told apart. The
// recorder's own requests do not ring the doorbell, so that a wait still
// waits for what it waits for.
class CheckPointRecorder final : public platform::Keyboard, public platform::Doorbell {
 public:
  CheckPointRecorder(platform::Keyboard& keys, platform::Doorbell& doorbell)
      : keys_(keys), doorbell_(doorbell) {}

  void attach(KeyWatcher& watcher) {
    watcher_ = &watcher;
    watcher.setPrinterEchoToggle([&watcher] { watcher.uninstall(); });
  }
  const std::vector<LineRun>& runs() const { return runs_; }

  bool keyWaiting() override { return keys_.keyWaiting(); }
  platform::KeyPress readKey() override { return keys_.readKey(); }
  void discardTypeAhead() override { keys_.discardTypeAhead(); }
  void ring() override {
    if (!arming_) doorbell_.ring();
  }
  void wait() override { doorbell_.wait(); }
  void installWatcher(platform::KeyWatcherHook* hook) override {
    if (hook == nullptr || watcher_ == nullptr) return;
    const std::uint16_t line = watcher_->currentLine();
    if (line != kMark) {
      if (!runs_.empty() && runs_.back().line == line) {
        ++runs_.back().count;
      } else {
        runs_.push_back({line, 1});
      }
    }
    watcher_->pollBreak(kMark);  // nothing is pending inside this check
    arming_ = true;
    watcher_->watchKey(platform::KeyStroke{.scanCode = 0x37, .ctrl = true});  // Ctrl+PrtSc
    arming_ = false;
  }

 private:
  static constexpr std::uint16_t kMark = 65535;
  platform::Keyboard& keys_;
  platform::Doorbell& doorbell_;
  KeyWatcher* watcher_ = nullptr;
  bool arming_ = false;
  std::vector<LineRun> runs_;
};

// Two windings: each value 0 first; a weak core answered 2, then a strong
// one; the closing answer 2. Then ENTER and 1 winding: each value 0 first, a
// weak core answered 2, and the end.
constexpr char kAnswers[] =
    "\n2\n0\n220\n0\n12\n0\n6\n0\n2\n0\n0.5\n0\n1\n0\n50\n2\n10\n50\n2\n"
    "\n1\n0\n220\n0\n12\n0\n1\n0\n4\n0\n50\n2\n10\n50\n\n";

// A sweep: its two lines, then two check points for each of its 161 tones.
constexpr int kSweep = 2 + 2 * 161;

const std::vector<LineRun> kExpected = {
    {0, 1},
    // The title block; 0 and then 2 windings.
    {10, 1},
    {20, 1},
    {30, 1},
    {35, 2},
    {40, 1},
    {50, 1},
    {55, 3},
    // U1, U2, U3, I2, I3 of two windings: re-ask line, check line, tone line,
    // re-ask test, then the accepted answer.
    // clang-format off
    {250, 1}, {260, 1}, {22, kSweep}, {270, 1}, {250, 1}, {260, 1},
    {280, 1}, {290, 1}, {23, kSweep}, {300, 1}, {280, 1}, {290, 1},
    {310, 1}, {320, 1}, {24, kSweep}, {330, 1}, {310, 1}, {320, 1},
    {340, 1}, {350, 1}, {25, kSweep}, {360, 1}, {340, 1}, {350, 1},
    {370, 1}, {380, 1}, {26, kSweep}, {390, 1}, {370, 1}, {380, 1},
    {400, 1}, {410, 1}, {420, 1},
    // S and k, whose re-ask test shares the tone line; the core requirement,
    // its colour and its test on line 28; the weak-core question.
    {430, 1}, {27, kSweep + 1}, {430, 1}, {440, 1}, {28, kSweep + 1}, {440, 1},
    {28, 3}, {700, 2},
    {430, 1}, {440, 1}, {28, 3},
    {450, 1}, {460, 1}, {470, 1}, {480, 1}, {490, 1}, {500, 1}, {510, 1},
    {520, 2}, {530, 1}, {590, 1}, {550, 1}, {540, 1}, {560, 1}, {570, 1}, {580, 1}, {600, 1},
    {610, 1}, {620, 1},
    // clang-format on
    // The title again, without its clear; 0 and then 1 winding.
    {10, 1},
    {20, 1},
    {30, 1},
    {35, 2},
    {40, 1},
    {50, 1},
    {55, 2},
    // U1 (its message on line 65), U2, I2 of one winding.
    // clang-format off
    {60, 1}, {65, 1}, {41, kSweep + 1}, {60, 1},
    {70, 1}, {75, 1}, {42, kSweep + 1}, {70, 1}, {75, 1},
    {80, 1}, {85, 1}, {43, kSweep + 1}, {80, 1}, {85, 1},
    // clang-format on
    {90, 1},
    // S from line 95, k; the core requirement on line 18; the weak-core
    // question; S again from line 100, past the colour of line 95.
    // clang-format off
    {95, 1}, {100, 1}, {17, kSweep + 1}, {95, 1}, {100, 1}, {110, 1}, {18, kSweep + 1}, {110, 1},
    {18, 1}, {115, 1}, {117, 2},
    {100, 1}, {110, 1}, {18, 1}, {115, 1},
    {120, 1}, {130, 1}, {140, 1}, {150, 1}, {160, 1},
    {165, 2}, {170, 1}, {210, 1}, {190, 1}, {180, 1}, {200, 1}, {220, 2},
    {230, 1}, {240, 1},
    // clang-format on
};

TEST(DialogueLines, EveryCheckPointOfBothBranchesInItsOrder) {
  platform::MemoryMachine machine(kAnswers, false);
  CheckPointRecorder recorder(machine.keyboard, machine.doorbell);
  const platform::Platform platform = machine.platform();
  const platform::Platform recorded{
      platform.screen,        recorder,       platform.streams, platform.printer,
      platform.toneGenerator, platform.timer, recorder,         platform.process};
  Runtime runtime(recorded);
  recorder.attach(runtime.keyWatcher);
  StopKind end = StopKind::fatalError;
  try {
    runtime.start();
    runDialogue(runtime);
  } catch (const ProgramStop& stop) {
    end = stop.reason.kind;
    runtime.stop(stop);
  }
  EXPECT_EQ(end, StopKind::normalEnd);
  EXPECT_EQ(recorder.runs(), kExpected);
}

}  // namespace
}  // namespace vornellumbrik
