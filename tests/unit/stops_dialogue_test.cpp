// The stops of whole dialogue runs on the in-memory platform: a fatal error in
// the middle of a calculation on the screen and in a redirected output, and a
// break while the error tone sounds.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "charset/code_page_866.h"
#include "console/program.h"
#include "console/runtime.h"
#include "dialogue/dialogue.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik {
namespace {

const platform::KeyStroke kLetterX{0x2D, 'x'};
const platform::KeyStroke kBreak{0x46, 0, false, true};
const char kPlace[] = " of module 12345D~1 at address [0-9A-F]{4}:[0-9A-F]{4}";

struct DialogueRun {
  DialogueRun(std::optional<std::string> input, bool outputIsConsole)
      : machine(std::move(input), outputIsConsole), runtime(machine.platform()) {}

  // Runs the dialogue to its stop; on the console a key is then ready for the
  // final wait.
  void run() {
    try {
      runtime.start();
      runDialogue(runtime);
    } catch (const ProgramStop& stop) {
      reason = stop.reason;
      machine.keyboard.press(kLetterX);
      status = exitStatus(runtime.stop(stop), machine);
      return;
    }
    ADD_FAILURE() << "the dialogue returned";
  }

  std::string row(int r) const {
    std::string text = machine.screen.rowText(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // The last screen row that starts with `text`, or 0.
  int lastRowStartingWith(std::string_view text) const {
    for (int r = runtime.console.rows(); r >= 1; --r) {
      if (row(r).starts_with(text)) return r;
    }
    return 0;
  }

  platform::MemoryMachine machine;
  Runtime runtime;
  StopReason reason;
  int status = -1;
};

TEST(StopsInTheDialogue, OverflowOfThePowerOnTheScreen) {
  // P = U2 * I2 on line 90 is beyond single precision.
  DialogueRun r(std::nullopt, true);
  r.machine.keyboard.type("1\r220\r1E+20\r1E+20\r");
  r.run();
  EXPECT_EQ(r.reason.kind, StopKind::fatalError);
  EXPECT_EQ(r.status, kOverflow);
  const int answer = r.lastRowStartingWith("Сила тока во вторичной обмотке I2 (A) ? 1E+20"_cp866);
  ASSERT_GT(answer, 0) << "no I2 answer on the screen";
  EXPECT_EQ(r.row(answer + 1), "");
  EXPECT_TRUE(
      std::regex_match(r.row(answer + 2), std::regex(std::string("Overflow in line 90") + kPlace)))
      << r.row(answer + 2);
  EXPECT_EQ(r.row(answer + 3), "");
  EXPECT_EQ(r.row(answer + 4), "Hit any key to return to system");
  EXPECT_TRUE(r.machine.keyboard.scriptDone());
  EXPECT_FALSE(r.runtime.keyWatcher.installed());
}

TEST(StopsInTheDialogue, RedirectedReportEndsTheOutputWithoutAWait) {
  struct Case {
    const char* name;
    const char* answers;
    std::string tail;  // a pattern for the end of the output, before the report's place
    int status;
  };
  // After an answer the line is ended, so an empty line comes before the
  // report; at a prompt whose answer never came, the report's CR LF ends the
  // prompt's line.
  const Case cases[] = {
      {"power beyond single precision", "1\r\n220\r\n1E+20\r\n1E+20\r\n",
       "1E\\+20\r\n\r\nOverflow in line 90", 6},
      {"answers run out at the title", "",
       std::string("продолжения"_cp866) + "\r\nInput past end of file in line 30", 62},
      {"answers run out at U2", "1\r\n220\r\n",
       "\\(" + std::string("В"_cp866) + "\\) \\? \r\nInput past end of file in line 70", 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogueRun r(std::string(c.answers), false);
    r.run();
    EXPECT_EQ(r.status, c.status);
    const std::string& out = r.machine.streams.output();
    EXPECT_TRUE(std::regex_search(out, std::regex(c.tail + kPlace + "\r\n$"))) << out;
    EXPECT_EQ(out.find("Hit any key"), std::string::npos);
    EXPECT_EQ(r.machine.process.paused().count(), 0);
  }
}

TEST(StopsInTheDialogue, BreakDuringTheErrorToneCutsItOff) {
  DialogueRun r(std::nullopt, true);
  r.machine.keyboard.type("1\r0\r");
  r.machine.keyboard.press(kBreak, true);
  r.run();
  EXPECT_EQ(r.reason.kind, StopKind::userBreak);
  EXPECT_EQ(r.status, 130);
  const int message = r.lastRowStartingWith("*** Ошибка! Повторите ввод данных ***"_cp866);
  ASSERT_GT(message, 0);
  // The break came during the sweep: no line number, the tone cut off.
  EXPECT_EQ(r.row(message + 1), "*Break*");
  EXPECT_EQ(r.row(message + 2), "Hit any key to return to system");
  EXPECT_FALSE(r.machine.timer.started());
  EXPECT_FALSE(r.machine.toneGenerator.speakerIsOn());
  EXPECT_LT(r.machine.timer.periods().size(), 481U) << "the whole sweep played";
}

}  // namespace
}  // namespace vornellumbrik
