// What the user sees when the program stops, pauses and resumes, in a real
// pseudo-terminal: "*Break*" right after the last thing written, "Hit any key
// to return to system" on the next row and a key that ends it, the fatal
// report between empty rows, and the pause keys sent as keyboard-protocol
// sequences.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_terminal.h"

namespace vornellumbrik::test {
namespace {

const std::string kTitlePrompt = "                          Нажмите ENTER для продолжения";
const std::string kU1Prompt = "Напряжение первичной обмотки U1 (В) ? ";
const std::string kHitAnyKey = "Hit any key to return to system";

// Keys as a terminal with the progressive keyboard protocol (all keys as
// escape codes, releases reported) sends them.
const std::string kCtrlPause = "\x1b[57362;5u";
const std::string kCtrlPauseRelease = "\x1b[57362;5:3u";
const std::string kCtrlNumLock = "\x1b[57360;5u";
const std::string kCtrlNumLockRelease = "\x1b[57360;5:3u";
const std::string kShift = "\x1b[57441;2u";
const std::string kShiftRelease = "\x1b[57441;1:3u";
const std::string kLetterA = "\x1b[97u";
const std::string kLetterARelease = "\x1b[97;1:3u";

std::vector<std::string> program() {
  return {VORNELLUMBRIK_BINARY};
}

// The row (from 1) that starts with `text`, or 0.
int rowStartingWith(const PtyTerminal& term, const std::string& text) {
  for (int r = term.rows(); r >= 1; --r) {
    if (term.rowText(r).starts_with(text)) return r;
  }
  return 0;
}

// The final wait discards what is typed during its short pause; the key comes
// after it.
void endTheWait(PtyTerminal& term) {
  term.settle(500ms, 500ms);
  term.send("x");
}

struct BreakWay {
  const char* name;
  bool protocol;
  const char* ctrlPause;  // sent as keys; nullptr: SIGINT
};

class BreakAtTheTitle : public testing::TestWithParam<BreakWay> {};

TEST_P(BreakAtTheTitle, BreakFollowsThePromptAndAKeyEndsTheWait) {
  const BreakWay& way = GetParam();
  PtyTerminal term(program(), {.kittyKeyboard = way.protocol});
  ASSERT_TRUE(term.waitForText("Нажмите ENTER")) << term.screenText();
  term.settle();
  if (way.ctrlPause != nullptr) {
    term.send(way.ctrlPause);
  } else {
    term.signal(SIGINT);
  }
  ASSERT_TRUE(term.waitForText(kHitAnyKey)) << term.screenText();
  EXPECT_TRUE(term.waitForRow(3, kTitlePrompt + "*Break*")) << term.screenText();
  EXPECT_EQ(term.rowText(4), kHitAnyKey);
  EXPECT_TRUE(term.running()) << "the wait did not wait";
  endTheWait(term);
  EXPECT_EQ(term.waitForExit(), 130);
  EXPECT_TRUE(term.cursor().visible);
  EXPECT_TRUE(term.keyboardFlagStack().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, BreakAtTheTitle,
                         testing::Values(BreakWay{"Sigint", false, nullptr},
                                         BreakWay{"SigintWithTheProtocol", true, nullptr},
                                         BreakWay{"CtrlPause", true, "\x1b[57362;5u"},
                                         BreakWay{"CtrlScrollLock", true, "\x1b[57359;5u"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(StopsScreen, CtrlBreakInTheFinalWaitIsIgnored) {
  PtyTerminal term(program(), {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
  term.signal(SIGINT);
  ASSERT_TRUE(term.waitForText(kHitAnyKey));
  term.settle(500ms, 500ms);
  term.send(kCtrlPause + kCtrlPauseRelease);
  term.signal(SIGINT);
  term.settle(300ms, 300ms);
  EXPECT_TRUE(term.running()) << "a break ended the wait";
  term.send("x");
  EXPECT_EQ(term.waitForExit(), 130);
}

TEST(StopsScreen, CtrlCAfterTypingStopsRightAfterTheDigits) {
  PtyTerminal term(program());
  ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
  term.send("1\r");
  ASSERT_TRUE(term.waitForText("U1 (В) ?"));
  term.send("12");
  ASSERT_TRUE(term.waitForText("U1 (В) ? 12"));
  term.send("\x03");
  ASSERT_TRUE(term.waitForText(kHitAnyKey)) << term.screenText();
  const int row = rowStartingWith(term, kU1Prompt);
  ASSERT_GT(row, 0) << term.screenText();
  EXPECT_EQ(term.rowText(row), kU1Prompt + "12*Break*");
  EXPECT_EQ(term.rowText(row + 1), kHitAnyKey);
  endTheWait(term);
  EXPECT_EQ(term.waitForExit(), 130);
}

TEST(StopsScreen, BreakDuringTheErrorToneStopsAtOnceWithoutALineNumber) {
  PtyTerminal term(program());
  ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
  term.send("1\r0\r");
  ASSERT_TRUE(term.waitForText("*** Ошибка!"));
  term.signal(SIGINT);  // the sweep lasts well over a second
  ASSERT_TRUE(term.waitForText(kHitAnyKey, 1s)) << "the break waited for the tone\n"
                                                << term.screenText();
  const int message = rowStartingWith(term, "*** Ошибка!");
  EXPECT_EQ(term.rowText(message + 1), "*Break*");
  EXPECT_EQ(term.rowText(message + 2), kHitAnyKey);
  endTheWait(term);
  EXPECT_EQ(term.waitForExit(), 130);
}

TEST(StopsScreen, OverflowReportStandsBetweenEmptyRows) {
  PtyTerminal term(program());
  ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
  term.send("1\r220\r1E+20\r1E+20\r");
  ASSERT_TRUE(term.waitForText(kHitAnyKey)) << term.screenText();
  const int answer = rowStartingWith(term, "Сила тока во вторичной обмотке I2 (A) ? 1E+20");
  ASSERT_GT(answer, 0) << term.screenText();
  EXPECT_EQ(term.rowText(answer + 1), "");
  EXPECT_TRUE(std::regex_match(
      term.rowText(answer + 2),
      std::regex("Overflow in line 90 of module 12345D~1 at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << term.rowText(answer + 2);
  EXPECT_EQ(term.rowText(answer + 3), "");
  EXPECT_EQ(term.rowText(answer + 4), kHitAnyKey);
  endTheWait(term);
  EXPECT_EQ(term.waitForExit(), 6);
}

TEST(StopsScreen, PauseHoldsThroughShiftAndTheResumingKeyIsSwallowed) {
  PtyTerminal term(program(), {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
  term.settle();
  term.send(kCtrlNumLock + kCtrlNumLockRelease);
  term.send(kShift + kShiftRelease);
  term.settle(200ms);
  // Still paused: Enter resumes and is swallowed, so the title still asks.
  term.send("\r");
  term.settle(300ms, 300ms);
  EXPECT_EQ(term.rowText(4), "") << "the Enter that resumed reached the answer";
  term.send(kCtrlNumLock + kCtrlNumLockRelease);
  term.settle(200ms);
  term.send(kLetterA + kLetterARelease);
  // Until the program has taken the resume, every key still counts as one.
  term.settle(200ms);
  term.send("1\r");
  ASSERT_TRUE(term.waitForText("U1 (В) ?")) << term.screenText();
  EXPECT_TRUE(term.waitForRow(3, kTitlePrompt + "1")) << term.screenText();
}

TEST(StopsScreen, BreakDuringThePauseOnlyResumes) {
  struct Case {
    const char* name;
    bool signal;
  };
  for (const Case c : {Case{"Ctrl+Pause", false}, Case{"SIGINT", true}}) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(program(), {.kittyKeyboard = true});
    ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
    term.settle();
    term.send(kCtrlNumLock + kCtrlNumLockRelease);
    term.settle(200ms);
    if (c.signal) {
      term.signal(SIGINT);
    } else {
      term.send(kCtrlPause + kCtrlPauseRelease);
    }
    term.settle(300ms, 300ms);
    term.send("1\r");
    ASSERT_TRUE(term.waitForText("U1 (В) ?")) << term.screenText();
    EXPECT_EQ(term.screenText().find("*Break*"), std::string::npos);
    EXPECT_TRUE(term.waitForRow(3, kTitlePrompt + "1")) << term.screenText();
    term.signal(SIGTERM);
    EXPECT_EQ(term.waitForExit(), 128 + SIGTERM);
  }
}

// CPU time the process has used, in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name in parentheses: utime and stime are the
  // 12th and 13th of them.
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 1; i <= 13 && rest >> field; ++i) {
    if (i >= 12) ticks += std::stol(field);
  }
  return ticks;
}

TEST(StopsScreen, ThePauseAndTheFinalWaitUseNoProcessorTime) {
  PtyTerminal term(program(), {.kittyKeyboard = true});
  ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
  term.send(kCtrlNumLock + kCtrlNumLockRelease);
  term.settle(200ms);
  const long beforePause = cpuTicks(term.pid());
  term.settle(1000ms, 1000ms);
  const long paused = cpuTicks(term.pid()) - beforePause;
  term.send("\r");  // resumes
  term.settle(200ms);
  term.signal(SIGINT);
  ASSERT_TRUE(term.waitForText(kHitAnyKey));
  term.settle(400ms, 400ms);
  const long beforeWait = cpuTicks(term.pid());
  term.settle(1000ms, 1000ms);
  const long waiting = cpuTicks(term.pid()) - beforeWait;
  // A busy wait would use the whole second (100 ticks).
  EXPECT_LT(paused, 10);
  EXPECT_LT(waiting, 10);
  term.send("x");
  EXPECT_EQ(term.waitForExit(), 130);
}

// A directory with a stand-in `lp` that appends each job it is given to a
// file, put first on the program's PATH; or one that never ends (it writes its
// process id to the file and sleeps); or, empty, a system without one.
class PrintQueue {
 public:
  enum class Lp : std::uint8_t { none, recording, hanging };
  explicit PrintQueue(bool withLp) : PrintQueue(withLp ? Lp::recording : Lp::none) {}
  explicit PrintQueue(Lp lp) : lp_(lp) {
    std::string pattern = testing::TempDir() + "queue_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    dir_ = name.data();
    if (lp == Lp::recording) {
      std::ofstream(dir_ + "/lp") << "#!/bin/sh\nprintf 'job %s\\n' \"$*\" >> '" << jobsPath()
                                  << "'; cat >> '" << jobsPath() << "'\n";
    } else if (lp == Lp::hanging) {
      std::ofstream(dir_ + "/lp") << "#!/bin/sh\necho $$ > '" << jobsPath()
                                  << "'\nexec sleep 600\n";
    }
    chmod((dir_ + "/lp").c_str(), 0755);
  }
  ~PrintQueue() {
    // A hanging stand-in still running (the program left it, or a test failed
    // before it was ended) is ended by the id it wrote.
    if (lp_ == Lp::hanging) {
      const auto hanging = static_cast<pid_t>(std::atol(jobs().c_str()));
      if (hanging > 0) ::kill(hanging, SIGKILL);
    }
    std::remove((dir_ + "/lp").c_str());
    std::remove(jobsPath().c_str());
    rmdir(dir_.c_str());
  }
  PrintQueue(const PrintQueue&) = delete;
  PrintQueue& operator=(const PrintQueue&) = delete;

  std::string pathVariable() const {
    const char* path = std::getenv("PATH");
    return "PATH=" + dir_ + ":" + (path != nullptr ? path : "/usr/bin:/bin");
  }
  // PATH with nothing but this directory: no print system at all.
  std::string onlyThisDirectory() const { return "PATH=" + dir_; }
  std::string jobs() const {
    std::ifstream in(jobsPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string jobsPath() const { return dir_ + "/jobs"; }
  Lp lp_;
  std::string dir_;
};

const std::string kCtrlPrintScreen = "\x1b[57361;5u";

TEST(StopsScreen, CtrlPrintScreenEchoesToThePrintQueueInUtf8) {
  PrintQueue queue(true);
  PtyTerminal term(program(), {.kittyKeyboard = true, .environment = {queue.pathVariable()}});
  ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
  term.send(kCtrlPrintScreen);
  term.settle(200ms);
  term.send("1\r");
  ASSERT_TRUE(term.waitForText("U1 (В) ?"));
  term.send(kCtrlPrintScreen);  // off: the job is handed over
  term.settle(300ms, 300ms);
  EXPECT_EQ(queue.jobs(),
            "job -s\n1\r\n                   "
            "************************************************\r\n" +
                kU1Prompt);
  term.signal(SIGTERM);
  EXPECT_EQ(term.waitForExit(), 128 + SIGTERM);
}

// A print command that never ends holds the program no longer than its wait,
// and only after the terminal is given back; the run says so on standard error
// and leaves the job to finish by itself. A termination ends the wait at once.
TEST(StopsScreen, AHangingPrintCommandIsLeftToItselfWithTheTerminalGivenBack) {
  for (const bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "SIGTERM during the wait" : "the wait runs out");
    PrintQueue queue(PrintQueue::Lp::hanging);
    PtyTerminal term(program(), {.kittyKeyboard = true, .environment = {queue.pathVariable()}});
    ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
    term.send(kCtrlPrintScreen);
    term.settle(200ms);
    term.send("2\r");  // the title answer that ends the program
    ASSERT_TRUE(term.waitUntil(
        [&] {
          return term.terminalModes() == term.initialModes() && term.keyboardFlagStack().empty();
        },
        2s));
    EXPECT_TRUE(term.running()) << "the wait for the print job comes after the terminal";
    const auto waiting = std::chrono::steady_clock::now();
    if (terminate) term.signal(SIGTERM);
    const std::optional<int> status = term.waitForExit(10s);
    const auto waited = std::chrono::steady_clock::now() - waiting;
    EXPECT_EQ(status, terminate ? 128 + SIGTERM : 0);
    if (terminate) {
      EXPECT_LT(waited, 1s);
    }
    EXPECT_TRUE(term.waitForText(
        "vornellumbrik: lp has not finished taking the print job; it goes on by itself"))
        << term.screenText();
    const pid_t lp = static_cast<pid_t>(std::atol(queue.jobs().c_str()));
    ASSERT_GT(lp, 0);
    EXPECT_EQ(::kill(lp, 0), 0) << "the print command was left running";
  }
}

// Answers that echo more to the print queue than a pipe holds: each a line
// of 250 letters, which the entry refuses with its redo message.
void echoBeyondAPipe(PtyTerminal& term) {
  const std::string line = std::string(250, 'x') + "\r";
  for (int i = 0; i < 300; ++i) {
    term.send(line);
    if (i % 10 == 9) term.settle(20ms, 200ms);
  }
}

// The print command takes nothing of its job (it never reads its input):
// once the echo has filled the pipe, the dialogue still never waits for it.
// What it has not taken waits; when it has taken nothing for a while, the
// echo fails with the printer's error, as on the PC when a printer stops.
// A termination while the print command takes nothing ends the run at once,
// the terminal given back as it was.
TEST(StopsScreen, APrintCommandThatTakesNothingIsADeviceErrorAndNeverHoldsTheDialogue) {
  for (const bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "SIGTERM while it takes nothing" : "the echo goes on");
    PrintQueue queue(PrintQueue::Lp::hanging);
    PtyTerminal term(program(), {.kittyKeyboard = true, .environment = {queue.pathVariable()}});
    ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
    term.send(kCtrlPrintScreen);
    term.settle(200ms);
    term.send("\r1\r");
    ASSERT_TRUE(term.waitForText("U1 (В) ?"));
    echoBeyondAPipe(term);
    if (terminate) {
      term.send("12");
      ASSERT_TRUE(term.waitUntil([&] { return term.rowText(term.cursor().row).ends_with("12"); }))
          << "the dialogue waits for the print command: " << term.screenText();
      term.signal(SIGTERM);
      const auto signalled = std::chrono::steady_clock::now();
      EXPECT_EQ(term.waitForExit(5s), 128 + SIGTERM);
      EXPECT_LT(std::chrono::steady_clock::now() - signalled, 2s);
      EXPECT_EQ(term.differencesFromFound(), "");
      continue;
    }
    // Answers go on until the print command has taken nothing for long.
    bool reported = false;
    for (int i = 0; i < 75 && !reported; ++i) {
      term.send("x\r");
      term.settle(200ms, 200ms);
      reported = term.screenText().find("Device I/O error in line") != std::string::npos;
    }
    ASSERT_TRUE(reported) << term.screenText();
    ASSERT_TRUE(term.waitForText(kHitAnyKey)) << term.screenText();
    endTheWait(term);
    EXPECT_EQ(term.waitForExit(10s), 57);
    EXPECT_EQ(term.differencesFromFound(), "");
  }
}

TEST(StopsScreen, NoPrintSystemIsADeviceError) {
  PrintQueue queue(false);
  PtyTerminal term(program(), {.kittyKeyboard = true, .environment = {queue.onlyThisDirectory()}});
  ASSERT_TRUE(term.waitForText("Нажмите ENTER"));
  term.send(kCtrlPrintScreen);
  term.settle(200ms);
  term.send("1\r");
  ASSERT_TRUE(term.waitForText(kHitAnyKey)) << term.screenText();
  EXPECT_NE(term.screenText().find("Device I/O error in line 30 of module 12345D~1"),
            std::string::npos)
      << term.screenText();
  endTheWait(term);
  EXPECT_EQ(term.waitForExit(), 57);
}

}  // namespace
}  // namespace vornellumbrik::test
