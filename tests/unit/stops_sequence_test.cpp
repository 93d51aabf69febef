// The three ways to stop on the in-memory platform: what each writes, the
// "Hit any key to return to system" wait and when it is left out, what is
// handed back, and the exit status.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "console/program.h"
#include "console/runtime.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik {
namespace {

using platform::KeyStroke;

// The keys go in by scan code: 0x46 with Ctrl held is Ctrl+Break, and the zero character means
// that it types nothing.
const KeyStroke kBreak{0x46, 0, false, true};

// The memory machine's termination codes are POSIX signal numbers: SIGHUP,
// SIGQUIT and SIGTERM.
constexpr int kHangUp = 1;
// Used just for the exit status table, where 128 + 3 gives 131.
constexpr int kQuit = 3;
constexpr int kTerminate = 15;
// An ordinary key. Tests that reach the final wait script it beforehand, because nothing else
// would end that wait.
const KeyStroke kLetterX{0x2D, 'x'};

// One started program on its own memory machine. By default both streams are the console, which is
// the setting in which the stop sequence waits for a key; passing input text or false for the
// output redirects that stream.
struct StopRun {
  explicit StopRun(std::optional<std::string> input = std::nullopt, bool outputIsConsole = true)
      : machine(std::move(input), outputIsConsole), runtime(machine.platform()) {
    runtime.start();
    runtime.pollBreak(0);
  }

  // Runs `body` (which ends the program) and then the stop sequence.
  template <typename Body>
  int stopAfter(Body body) {
    try {
      body();
    } catch (const ProgramStop& stop) {
      // The status comes from the reason that stop() returns, not from the one caught, because a
      // signal that arrives during the final wait replaces the first reason.
      return exitStatus(runtime.stop(stop), machine);
    }
    // Reached only when the body did not throw. The -1 returned next equals no status that the
    // tests expect, so their own checks fail as well.
    ADD_FAILURE() << "the body returned";
    return -1;
  }

  const std::string& output() const { return machine.streams.output(); }
  // A screen row (from 1) without its trailing blanks.
  std::string row(int r) const {
    std::string text = machine.screen.rowText(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // The runtime is built from the machine's platform, so the machine must be declared first; it is
  // then also destroyed last.
  platform::MemoryMachine machine;
  Runtime runtime;
};

TEST(FatalReport, RedirectedOutputGetsTheReportLineAndNoWait) {
  StopRun run(std::string("12\r\n"), false);
  const int status = run.stopAfter([&] {
    run.runtime.console.writeStandardOutput("12\r\n");
    // Sets the line number that the report below must name.
    run.runtime.pollBreak(160);
    raiseFatal(kIllegalFunctionCall);
  });
  // The report begins with its own CR LF. After the "12" line, which is already ended, this gives
  // one empty line before the text.
  EXPECT_TRUE(std::regex_match(
      run.output(),
      std::regex("12\r\n\r\nIllegal function call in line 160 of module 12345D~1 at address "
                 "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << run.output();
  EXPECT_EQ(status, kIllegalFunctionCall);
  // The short pause that precedes the key wait never ran, so the wait was not entered. No key is
  // scripted here either.
  EXPECT_EQ(run.machine.process.paused().count(), 0);
}

TEST(FatalReport, TextOfEveryErrorNumber) {
  struct Case {
    std::uint8_t error;
    const char* text;
  };
  // The numbers 1, 99 and 255 have no text of their own and share the fallback, but the exit
  // status still tells them apart.
  const Case cases[] = {
      {5, "Illegal function call"},   {6, "Overflow"},          {7, "Out of memory"},
      {11, "Division by zero"},       {13, "Type mismatch"},    {57, "Device I/O error"},
      {62, "Input past end of file"}, {1, "Unprintable error"}, {99, "Unprintable error"},
      {255, "Unprintable error"},
  };
  const platform::MemoryMachine machine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // 65535 must print as an unsigned number; a signed 16-bit reading would show -1.
    EXPECT_EQ(fatalReport(c.error, 65535, FailurePlace{0x0A2F, 0x0992}),
              std::string("\r\n") + c.text +
                  " in line 65535 of module 12345D~1 at address 0A2F:0992\r\n");
    EXPECT_EQ(exitStatus(StopReason{StopKind::fatalError, c.error, 0}, machine), c.error);
  }
  // No blanks, sign or leading zeros in the line; the address is zero-padded.
  EXPECT_EQ(fatalReport(6, 0, FailurePlace{0, 0xBEEF}),
            "\r\nOverflow in line 0 of module 12345D~1 at address 0000:BEEF\r\n");
}

TEST(FatalReport, TheSameFailureAlwaysShowsTheSamePlace) {
  // The two raiseFatal calls stand at different places in the code. Argument 0 ends at the first
  // and 1 at the second, so equal arguments must give equal places and different arguments
  // different ones.
  auto placeOf = [](int which) {
    try {
      if (which == 0) raiseFatal(kOverflow);
      raiseFatal(kOverflow);
    } catch (const ProgramStop& stop) {
      return std::pair(stop.place.segment, stop.place.offset);
    }
    // Not reached, since both calls throw. Its type must match the pair returned above, because
    // the lambda's return type is deduced from both.
    return std::pair<std::uint16_t, std::uint16_t>(0, 0);
  };
  EXPECT_EQ(placeOf(0), placeOf(0));
  EXPECT_NE(placeOf(0), placeOf(1));
}

TEST(FatalReport, OnTheScreenTheReportAndTheWaitStandOutByEmptyRows) {
  StopRun run;
  run.machine.keyboard.press(kLetterX);
  const int status = run.stopAfter([&] {
    // endLine leaves the cursor at the start of row 2. The report's leading CR LF then keeps row 2
    // empty and puts the text on row 3.
    run.runtime.console.printText("k ? 50", ItemEnd::endLine);
    run.runtime.pollBreak(90);
    raiseFatal(kOverflow);
  });
  EXPECT_EQ(run.row(1), "k ? 50");
  EXPECT_EQ(run.row(2), "");
  EXPECT_TRUE(std::regex_match(
      run.row(3),
      std::regex("Overflow in line 90 of module 12345D~1 at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << run.row(3);
  EXPECT_EQ(run.row(4), "");
  EXPECT_EQ(run.row(5), "Hit any key to return to system");
  EXPECT_EQ(run.row(6), "");
  EXPECT_TRUE(run.machine.keyboard.scriptDone()) << "the wait ended before the key";
  EXPECT_EQ(run.output(), "") << "the console's output is the screen";
  EXPECT_EQ(status, kOverflow);
}

TEST(BreakStop, BreakIsWrittenRightAfterWhatWasWrittenLast) {
  struct Case {
    const char* name;
    bool outputIsConsole;
  };
  for (const Case c : {Case{"screen", true}, Case{"redirected output", false}}) {
    SCOPED_TRACE(c.name);
    StopRun run(std::nullopt, c.outputIsConsole);
    // With true the release is scripted as a separate event after the press. The single
    // deliverNext in the body hands over just the press, so the release and x are still to come
    // when the wait begins.
    run.machine.keyboard.press(kBreak, true);
    run.machine.keyboard.press(kLetterX);  // for the wait
    const int status = run.stopAfter([&] {
      // stay keeps the cursor right behind the 12, so a line end written before *Break* would show
      // up here as a split row.
      run.runtime.console.printText("U1? 12", ItemEnd::stay);
      run.machine.keyboard.deliverNext();
      run.runtime.pollBreak(70);
    });
    if (c.outputIsConsole) {
      EXPECT_EQ(run.row(1), "U1? 12*Break*");
      EXPECT_EQ(run.row(2), "Hit any key to return to system");
    } else {
      // In a redirected output not even a line end follows *Break*.
      EXPECT_EQ(run.output(), "U1? 12*Break*");  // and no wait
    }
    EXPECT_EQ(status, 130);
  }
}

TEST(BreakStop, TypeAheadIsDiscardedAndOnlyAnOrdinaryKeyEndsTheWait) {
  StopRun run;
  // Both digits are delivered before the stop, so they sit in the keyboard buffer. If they were
  // not discarded, the first of them would end the wait and x would stay in the script.
  run.machine.keyboard.type("12");
  run.machine.keyboard.deliverNext();
  run.machine.keyboard.deliverNext();
  ASSERT_TRUE(run.machine.keyboard.keyWaiting());
  // In the wait: a Ctrl+Break is swallowed and ignored, then x ends it.
  run.machine.keyboard.press(kBreak, true);
  run.machine.keyboard.press(kLetterX);
  const int status = run.stopAfter([] { breakStop(); });
  EXPECT_EQ(run.row(1), "*Break*");
  EXPECT_EQ(run.row(2), "Hit any key to return to system");
  EXPECT_TRUE(run.machine.keyboard.scriptDone());
  EXPECT_FALSE(run.machine.keyboard.keyWaiting());
  EXPECT_EQ(status, 130);
  // The pause before the wait is short but real.
  EXPECT_GT(run.machine.process.paused().count(), 0);
  EXPECT_LT(run.machine.process.paused().count(), 1000);
}

TEST(BreakStop, NoWaitWhenEitherStreamIsRedirected) {
  struct Case {
    const char* name;
    std::optional<std::string> input;
    bool outputIsConsole;
  };
  const Case cases[] = {
      {"input redirected", std::string("1\r\n"), true},
      {"output redirected", std::nullopt, false},
      {"both redirected", std::string("1\r\n"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StopRun run(c.input, c.outputIsConsole);
    // No key is scripted: a wait would never end.
    EXPECT_EQ(run.stopAfter([] { breakStop(); }), 130);
    if (c.outputIsConsole) {
      EXPECT_EQ(run.row(1), "*Break*");
      // With only the input redirected, *Break* still goes to the screen, but the prompt for a key
      // must not follow it.
      EXPECT_EQ(run.row(2), "");
    } else {
      EXPECT_EQ(run.output(), "*Break*");
    }
    EXPECT_EQ(run.machine.process.paused().count(), 0);
  }
}

TEST(StopSequence, NormalEndWritesNothingAndHandsEverythingBack) {
  StopRun run;
  // Checks that starting the runtime really changed both settings; otherwise the hand-back checks
  // below would pass without proving anything.
  ASSERT_FALSE(run.machine.process.breakCheckingOn());
  ASSERT_TRUE(run.runtime.keyWatcher.installed());
  EXPECT_EQ(run.stopAfter([] { endProgram(); }), 0);
  EXPECT_EQ(run.output(), "");
  EXPECT_TRUE(run.machine.process.breakCheckingOn());
  EXPECT_FALSE(run.runtime.keyWatcher.installed());
  // With the watcher gone, Ctrl+Break is an ordinary key to the keyboard.
  run.machine.keyboard.press(kBreak);
  run.machine.keyboard.deliverNext();
  EXPECT_TRUE(run.machine.keyboard.keyWaiting());
}

TEST(StopSequence, ThePlatformIsHandedBackBeforeTheBreakSetting) {
  StopRun run;
  int handBacks = 0;
  bool breakCheckingStillOff = false;
  bool watcherGone = false;
  // Samples the state at the moment of the call. This pins the order: the key watcher is removed
  // first, then this callback runs, and the break setting is restored last.
  run.runtime.handBackPlatform = [&] {
    ++handBacks;
    breakCheckingStillOff = !run.machine.process.breakCheckingOn();
    watcherGone = !run.runtime.keyWatcher.installed();
  };
  run.machine.keyboard.press(kLetterX);
  EXPECT_EQ(run.stopAfter([] { breakStop(); }), 130);
  EXPECT_EQ(handBacks, 1);
  EXPECT_TRUE(breakCheckingStillOff);
  EXPECT_TRUE(watcherGone);
  EXPECT_TRUE(run.machine.process.breakCheckingOn());
}

TEST(StopSequence, TerminationSignalStopsWithoutTheWait) {
  StopRun run;
  // The request is only stored here; the pollBreak in the body takes it and throws. No key is
  // scripted, so entering the wait would hang the test.
  run.runtime.keyWatcher.requestStop(StopReason{StopKind::terminated, 0, kTerminate});
  EXPECT_EQ(run.stopAfter([&] { run.runtime.pollBreak(30); }), 128 + kTerminate);
  EXPECT_EQ(run.output(), "");
  EXPECT_TRUE(run.machine.process.breakCheckingOn());
  EXPECT_FALSE(run.runtime.keyWatcher.installed());
}

TEST(StopSequence, TerminationSignalEndsTheKeyWait) {
  StopRun run;
  // The advancer runs while the key wait is blocked on the doorbell, so the hang-up arrives in the
  // middle of the wait.
  run.machine.doorbell.addAdvancer([&run] {
    run.runtime.keyWatcher.requestStop(StopReason{StopKind::terminated, 0, kHangUp});
    return true;
  });
  // The stop began as a break, which alone would give 130. The signal that ended the wait decides
  // the status instead: 128 + 1 = 129.
  EXPECT_EQ(run.stopAfter([] { breakStop(); }), 128 + kHangUp);
  EXPECT_EQ(run.row(1), "*Break*");
  EXPECT_EQ(run.row(2), "Hit any key to return to system");
  EXPECT_TRUE(run.machine.process.breakCheckingOn());
}

TEST(StopSequence, ClosedOutputEndsQuietly) {
  StopRun run;
  const int status = run.stopAfter([] {
    throw ProgramStop{StopReason{StopKind::outputClosed, 0, 0}, {}};
  });
  EXPECT_EQ(status, 141);  // 128 + SIGPIPE
  EXPECT_EQ(run.output(), "");
  EXPECT_TRUE(run.machine.process.breakCheckingOn());
}

// Standard output to a pipe whose reader has gone: every write ends the
// program the platform's way.
class ClosedOutput final : public platform::StandardStreams {
 public:
  bool inputIsConsole() override { return true; }
  bool outputIsConsole() override { return false; }
  platform::InputByte readInputByte() override { return {}; }
  void writeOutput(std::span<const std::uint8_t>) override {
    // Counted before the throw, so that a failed attempt is counted too.
    ++writes;
    throw ProgramStop{StopReason{StopKind::outputClosed, 0, 0}, {}};
  }
  int writes = 0;
};

TEST(StopSequence, AReportThatCannotBeWrittenStillEndsInOrder) {
  platform::MemoryMachine machine;
  ClosedOutput streams;
  platform::Platform p = machine.platform();
  // The machine's own platform with just the streams exchanged. StopRun can't be used here, as it
  // always takes the machine's streams.
  Runtime runtime(platform::Platform{p.screen, p.keyboard, streams, p.printer, p.toneGenerator,
                                     p.timer, p.doorbell, p.process});
  int handBacks = 0;
  runtime.handBackPlatform = [&] { ++handBacks; };
  runtime.start();
  runtime.pollBreak(90);
  int status = -1;
  try {
    raiseFatal(kOverflow);
  } catch (const ProgramStop& stop) {
    status = exitStatus(runtime.stop(stop), machine);
  }
  EXPECT_EQ(status, kOverflow);  // the error is still what ended the program
  // The report's write throws a second ProgramStop inside stop(), which must absorb it, keep the
  // overflow as the reason and still run the remaining hand-back steps.
  EXPECT_EQ(streams.writes, 1);  // no second try at a closed output
  EXPECT_EQ(handBacks, 1);
  EXPECT_TRUE(machine.process.breakCheckingOn());
  EXPECT_FALSE(runtime.keyWatcher.installed());
}

TEST(ExitStatus, TellsTheCallerHowTheProgramEnded) {
  const platform::MemoryMachine machine;
  EXPECT_EQ(exitStatus(StopReason{StopKind::normalEnd, 0, 0}, machine), 0);
  EXPECT_EQ(exitStatus(StopReason{StopKind::userBreak, 0, 0}, machine), 130);
  EXPECT_EQ(exitStatus(StopReason{StopKind::fatalError, kOverflow, 0}, machine), 6);
  EXPECT_EQ(exitStatus(StopReason{StopKind::fatalError, kInputPastEndOfFile, 0}, machine), 62);
  // Error number 0 must not pass for success, so a fatal stop gives a nonzero status even then.
  EXPECT_NE(exitStatus(StopReason{StopKind::fatalError, 0, 0}, machine), 0);
  EXPECT_EQ(exitStatus(StopReason{StopKind::terminated, 0, kTerminate}, machine), 143);
  EXPECT_EQ(exitStatus(StopReason{StopKind::terminated, 0, kHangUp}, machine), 129);
  EXPECT_EQ(exitStatus(StopReason{StopKind::terminated, 0, kQuit}, machine), 131);
  EXPECT_EQ(exitStatus(StopReason{StopKind::outputClosed, 0, 0}, machine), 141);
}

TEST(PrinterEcho, CtrlPrintScreenTogglesTheConsoleEcho) {
  StopRun run;
  const KeyStroke printScreen{0x37, 0, false, true};
  run.machine.keyboard.press(printScreen, true);
  run.machine.keyboard.deliverNext();
  // The key press by itself is only noted; the echo is switched by the next poll.
  run.runtime.pollBreak(10);
  EXPECT_TRUE(run.runtime.console.printerEcho());
  run.machine.keyboard.deliverNext();  // the release changes nothing
  run.machine.keyboard.press(printScreen);
  run.machine.keyboard.deliverNext();
  run.runtime.pollBreak(20);
  EXPECT_FALSE(run.runtime.console.printerEcho());
}

TEST(PrinterEcho, TheJobOpenAtTheEndIsFinishedByTheStop) {
  StopRun run;
  run.machine.keyboard.press(KeyStroke{0x37, 0, false, true});
  run.machine.keyboard.deliverNext();
  run.runtime.pollBreak(10);
  run.runtime.console.printText("W1 = 1000", ItemEnd::endLine);
  EXPECT_EQ(run.stopAfter([] { endProgram(); }), 0);
  // The program ends with the echo still on, so it is the stop sequence that must close the job
  // for it to count as finished.
  ASSERT_EQ(run.machine.printer.finishedJobs().size(), 1U);
  EXPECT_EQ(run.machine.printer.finishedJobs()[0], "W1 = 1000\r\n");
}

TEST(PrinterEcho, AFailingPrinterStopsWithItsReportOnTheScreen) {
  StopRun run;
  run.machine.keyboard.press(KeyStroke{0x37, 0, false, true});
  run.machine.keyboard.press(kLetterX);  // for the final wait
  run.machine.printer.failWrites(true);
  const int status = run.stopAfter([&] {
    run.machine.keyboard.deliverNext();
    run.runtime.pollBreak(165);
    run.runtime.console.printText("W1", ItemEnd::endLine);
  });
  EXPECT_EQ(status, kDeviceIoError);
  // The report is not sent to the broken printer and comes out whole.
  const std::regex report(
      "Device I/O error in line 165 of module 12345D~1 at address [0-9A-F]{4}:[0-9A-F]{4}");
  bool found = false;
  // The report may stand on any of the first five rows, since the exact row is not part of what is
  // tested, but it must fill its row without other text.
  for (int r = 1; r <= 5 && !found; ++r) found = std::regex_match(run.row(r), report);
  EXPECT_TRUE(found) << run.row(1) << "|" << run.row(2) << "|" << run.row(3);
  EXPECT_TRUE(run.machine.keyboard.scriptDone());
}

}  // namespace
}  // namespace vornellumbrik
