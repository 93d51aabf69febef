// KeyWatcher's rules and the key-event check: which key strokes are consumed,
// what each one asks for, running and paused, and the order in which one
// check takes several requests.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/key_watcher.h"
#include "platform/memory/memory_doorbell.h"
#include "platform/memory/scripted_keyboard.h"

namespace vornellumbrik {
namespace {

using platform::KeyStroke;

// Key strokes, with the modifier state held before the key.
KeyStroke key(std::uint8_t scan, std::uint8_t character = 0) {
  return {scan, character};
}
KeyStroke withCtrl(KeyStroke k) {
  k.ctrl = true;
  return k;
}
KeyStroke withAlt(KeyStroke k) {
  k.alt = true;
  return k;
}
KeyStroke withShift(KeyStroke k) {
  k.shift = true;
  return k;
}
KeyStroke released(KeyStroke k) {
  k.released = true;
  return k;
}

const KeyStroke kBreak = withCtrl(key(0x46));
const KeyStroke kPause = withCtrl(key(0x45));
const KeyStroke kPrintScreen = withCtrl(key(0x37));
const KeyStroke kLetterA = key(0x1E, 'a');

// Termination codes as a platform gives them; only the machine reads them.
constexpr int kHangUp = 1;
constexpr int kTerminate = 15;

// What the check did after the stroke.
enum class Outcome { returned, broke, stillPaused };

struct Fixture {
  platform::MemoryDoorbell doorbell;
  platform::ScriptedKeyboard keyboard{doorbell};
  KeyWatcher events{keyboard, doorbell};
  int printerToggles = 0;
  std::optional<KeyStroke> nextStroke;  // delivered by the next wait that nothing else ends
  bool nextConsumed = false;

  Fixture() {
    events.setPrinterEchoToggle([this] { ++printerToggles; });
    doorbell.addAdvancer([this] {
      if (!nextStroke) return false;
      nextConsumed = events.watchKey(*nextStroke);
      nextStroke.reset();
      return true;
    });
    events.checkKeyEvents();  // the first check installs the watcher
  }

  Outcome check() {
    try {
      events.pollBreak(100);
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.reason.kind, StopKind::userBreak);
      return Outcome::broke;
    } catch (const platform::WaitForever&) {
      return Outcome::stillPaused;
    }
    return Outcome::returned;
  }
};

struct WatcherCase {
  const char* name;
  bool paused;  // the stroke arrives while the program is paused
  KeyStroke stroke;
  bool consumed;
  Outcome outcome;  // while paused, `returned` means the program resumed
  int printerToggles;
};

class KeyWatcherRules : public testing::TestWithParam<WatcherCase> {};

TEST_P(KeyWatcherRules, ConsumesAndRequests) {
  const WatcherCase& c = GetParam();
  Fixture f;
  bool consumed = false;
  if (c.paused) {
    EXPECT_TRUE(f.events.watchKey(kPause));
    f.nextStroke = c.stroke;
  } else {
    consumed = f.events.watchKey(c.stroke);
  }
  const Outcome outcome = f.check();
  if (c.paused) {
    EXPECT_FALSE(f.nextStroke.has_value()) << "the stroke never arrived during the pause";
    consumed = f.nextConsumed;
  }
  EXPECT_EQ(consumed, c.consumed);
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(f.printerToggles, c.printerToggles);
  if (outcome != Outcome::stillPaused) {
    EXPECT_FALSE(f.events.paused());
  }
}

const WatcherCase kWatcherCases[] = {
    // Running.
    {"CtrlBreakBreaks", false, kBreak, true, Outcome::broke, 0},
    {"CtrlBreakWithShiftBreaks", false, withShift(kBreak), true, Outcome::broke, 0},
    {"CtrlAltBreakIsSwallowed", false, withAlt(kBreak), true, Outcome::returned, 0},
    {"CtrlBreakReleaseIsSwallowed", false, released(kBreak), true, Outcome::returned, 0},
    {"ScrollLockAloneGoesOn", false, key(0x46), false, Outcome::returned, 0},
    {"CtrlNumLockPauses", false, kPause, true, Outcome::stillPaused, 0},
    {"CtrlAltNumLockIsSwallowed", false, withAlt(kPause), true, Outcome::returned, 0},
    {"CtrlNumLockReleaseIsSwallowed", false, released(kPause), true, Outcome::returned, 0},
    {"NumLockAloneGoesOn", false, key(0x45), false, Outcome::returned, 0},
    {"CtrlPrintScreenTogglesAndGoesOn", false, kPrintScreen, false, Outcome::returned, 1},
    {"CtrlKeypadStarTogglesAndGoesOn", false, withCtrl(key(0x37, '*')), false, Outcome::returned,
     1},
    {"CtrlPrintScreenReleaseOnlyGoesOn", false, released(kPrintScreen), false, Outcome::returned,
     0},
    {"LetterGoesOn", false, kLetterA, false, Outcome::returned, 0},
    {"CtrlLetterGoesOn", false, withCtrl(key(0x2E, 0x03)), false, Outcome::returned, 0},
    // Paused.
    {"PausedCtrlBreakOnlyResumes", true, kBreak, true, Outcome::returned, 0},
    {"PausedCtrlAltBreakIsSwallowed", true, withAlt(kBreak), true, Outcome::stillPaused, 0},
    {"PausedLeftShiftGoesOn", true, withShift(key(0x2A)), false, Outcome::stillPaused, 0},
    {"PausedRightShiftReleaseGoesOn", true, released(key(0x36)), false, Outcome::stillPaused, 0},
    {"PausedCtrlGoesOn", true, key(0x1D), false, Outcome::stillPaused, 0},
    {"PausedInsertIsSwallowed", true, key(0x52), true, Outcome::stillPaused, 0},
    {"PausedCapsLockIsSwallowed", true, key(0x3A), true, Outcome::stillPaused, 0},
    {"PausedNumLockIsSwallowed", true, key(0x45), true, Outcome::stillPaused, 0},
    {"PausedCtrlNumLockIsSwallowed", true, kPause, true, Outcome::stillPaused, 0},
    {"PausedScrollLockIsSwallowed", true, key(0x46), true, Outcome::stillPaused, 0},
    {"PausedAltIsSwallowed", true, key(0x38), true, Outcome::stillPaused, 0},
    {"PausedLetterResumes", true, kLetterA, true, Outcome::returned, 0},
    {"PausedLetterReleaseResumes", true, released(kLetterA), true, Outcome::returned, 0},
    {"PausedEnterResumes", true, key(0x1C, 0x0D), true, Outcome::returned, 0},
    {"PausedCtrlPrintScreenTogglesOnly", true, kPrintScreen, true, Outcome::stillPaused, 1},
};

INSTANTIATE_TEST_SUITE_P(Strokes, KeyWatcherRules, testing::ValuesIn(kWatcherCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(KeyEventCheck, InstallsTheWatcherAtTheFirstCheck) {
  platform::MemoryDoorbell doorbell;
  platform::ScriptedKeyboard keyboard(doorbell);
  KeyWatcher events(keyboard, doorbell);
  keyboard.press(kBreak);
  keyboard.deliverNext();  // before any check: the keyboard has no watcher yet
  EXPECT_TRUE(keyboard.keyWaiting());
  EXPECT_FALSE(events.installed());
  events.pollBreak(0);
  EXPECT_TRUE(events.installed());
  keyboard.press(kBreak);
  keyboard.deliverNext();
  EXPECT_THROW(events.pollBreak(10), ProgramStop);
  events.uninstall();
  EXPECT_FALSE(events.installed());
}

TEST(KeyEventCheck, PollBreakRecordsTheLineAndTheOtherCheckKeepsIt) {
  Fixture f;
  EXPECT_EQ(f.events.currentLine(), 0);  // Fixture's first check was a checkKeyEvents
  f.events.pollBreak(160);
  f.events.checkKeyEvents();
  EXPECT_EQ(f.events.currentLine(), 160);
  f.events.watchKey(kBreak);
  EXPECT_THROW(f.events.pollBreak(170), ProgramStop);
  EXPECT_EQ(f.events.currentLine(), 170);  // the line is recorded before the break is taken
}

TEST(KeyEventCheck, PrinterToggleIsTakenBeforeTheBreak) {
  Fixture f;
  f.events.watchKey(kBreak);
  f.events.watchKey(kPrintScreen);
  EXPECT_EQ(f.check(), Outcome::broke);
  EXPECT_EQ(f.printerToggles, 1);
}

TEST(KeyEventCheck, PauseAndBreakBeforeOneCheckEndInTheBreak) {
  // Both arrive before the check has set paused, so the watcher notes a real
  // break; the check pauses, the break clears the pause, and the break stops.
  Fixture f;
  f.events.watchKey(kPause);
  f.events.watchKey(kBreak);
  EXPECT_EQ(f.check(), Outcome::broke);
  EXPECT_FALSE(f.events.paused());
}

TEST(KeyEventCheck, TwoTogglesBeforeOneCheckAreOne) {
  // The toggle is a flag, not a count: a press and its release arriving
  // together resume once and do not pause again.
  Fixture f;
  f.events.watchKey(kPause);
  f.nextStroke = kLetterA;
  f.doorbell.addAdvancer([&f] {
    static_cast<void>(f.events.watchKey(released(kLetterA)));
    return false;
  });
  EXPECT_EQ(f.check(), Outcome::returned);
  EXPECT_FALSE(f.events.paused());
}

TEST(KeyEventCheck, BreakIsTakenOnceOnly) {
  Fixture f;
  f.events.watchKey(kBreak);
  EXPECT_EQ(f.check(), Outcome::broke);
  EXPECT_EQ(f.check(), Outcome::returned);
}

TEST(KeyEventCheck, TerminationRequestStopsBeforeABreak) {
  Fixture f;
  f.events.watchKey(kBreak);
  f.events.requestStop(StopReason{StopKind::terminated, 0, kTerminate});
  try {
    f.events.checkKeyEvents();
    FAIL() << "the check returned";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.reason.kind, StopKind::terminated);
    EXPECT_EQ(stop.reason.terminationCode, kTerminate);
  }
  EXPECT_TRUE(f.events.stopRequested());
}

TEST(KeyEventCheck, TerminationRequestEndsAPause) {
  Fixture f;
  f.events.watchKey(kPause);
  f.doorbell.addAdvancer([&f] {
    f.events.requestStop(StopReason{StopKind::terminated, 0, kHangUp});
    return true;
  });
  EXPECT_THROW(f.events.checkKeyEvents(), ProgramStop);
  // The stop sequence's key wait must see ordinary keys as keys again.
  EXPECT_FALSE(f.events.paused());
  EXPECT_FALSE(f.events.watchKey(kLetterA));
}

TEST(KeyEventCheck, ResumingKeyNeverReachesTheBuffer) {
  // Ctrl+Num Lock, then Shift pressed and released, then A, then B: the
  // pause holds through Shift, A ends it and is swallowed, B is typed.
  platform::MemoryDoorbell doorbell;
  platform::ScriptedKeyboard keyboard(doorbell);
  KeyWatcher events(keyboard, doorbell);
  events.pollBreak(0);
  keyboard.press(kPause, true);
  keyboard.press(withShift(key(0x2A)), true);
  keyboard.press(kLetterA, true);
  keyboard.press(key(0x30, 'b'), true);
  keyboard.deliverNext();
  events.pollBreak(200);  // stands still until the A
  EXPECT_FALSE(events.paused());
  while (keyboard.deliverNext()) {
  }
  std::string typed;
  while (keyboard.keyWaiting()) {
    const platform::KeyPress k = keyboard.readKey();
    if (k.character != 0) typed += static_cast<char>(k.character);
  }
  EXPECT_EQ(typed, "b");
}

}  // namespace
}  // namespace vornellumbrik
