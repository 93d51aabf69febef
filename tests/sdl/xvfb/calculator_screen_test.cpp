// The calculator in its window on a virtual X display: the window shows, dot
// for dot, what the console draws (worked out on the in-memory platform and
// drawn by the renderer from the same font table): the title, the results of
// the worked example typed with real keys, the title's blinking in both its
// phases, the insert cursor, and the other text modes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "charset/code_page_866.h"
#include "sdl/support/calculator_window.h"
#include "sdl/support/reference_screen.h"
#include "sdl/support/screenshot_match.h"

namespace vornellumbrik::test {
namespace {

using platform::BlinkPhase;

// Drives the real program with X keys and compares its window with a frame worked out separately,
// by referenceScreen or from the golden screen. Each test brings the program to a state first and
// then calls matchWindow, whose result holds the blink phase that matched, or none and the reason
// in `why`. The running test's name goes into each call, with a suffix where one test makes
// several matches or runs in several modes.
std::string testName() {
  return testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The glyphs of a frame, row after row.
std::string glyphsOf(const platform::TextFrame& frame) {
  // Every second byte is an attribute and is skipped. No line breaks are added, so a text found
  // here has its row and column in its offset.
  std::string glyphs;
  for (std::size_t i = 0; i < frame.cells.size(); i += 2)
    glyphs += static_cast<char>(frame.cells[i]);
  return glyphs;
}

// Types the answers, each ended with Enter ("" is Enter alone).
void answer(const XvfbDisplay& display, const std::vector<std::string>& answers) {
  // Enter goes as a key of its own after the text, so an empty answer still sends one.
  for (const std::string& a : answers) {
    if (!a.empty()) display.type(a);
    display.keys({"Return"});
  }
}

TEST(CalculatorScreen, TheWorkedExampleShowsAsTheConsoleDrawsIt) {
  CalculatorWindow calculator;
  const ShotMatch title = matchWindow(calculator.display(), calculator.window(),
                                      referenceScreen(""), testName() + "-title");
  EXPECT_TRUE(title.phase) << title.why;

  const GoldenScreen& golden = GoldenScreen::workedExample();
  // The last answer is held back because it ends the program, and the window with the results
  // would be gone before it could be compared.
  std::vector<std::string> answers = golden.answers();
  const std::string closing = answers.back();
  answers.pop_back();
  answer(calculator.display(), answers);
  const platform::TextFrame results = goldenFrame(golden);
  // Checks the expectation itself: a golden screen without the results would otherwise let the
  // match prove nothing about them.
  ASSERT_NE(glyphsOf(results).find("W1= 2750"), std::string::npos)
      << "the golden screen has the results";
  const ShotMatch shown =
      matchWindow(calculator.display(), calculator.window(), results, testName() + "-results");
  EXPECT_TRUE(shown.phase) << shown.why;

  // Now the withheld answer ends the run, which must exit with 0.
  answer(calculator.display(), {closing});
  EXPECT_EQ(calculator.program().wait(15s), 0);
}

TEST(CalculatorScreen, TheTitleBlinksInBothItsPhases) {
  CalculatorWindow calculator;
  const platform::TextFrame title = referenceScreen("");
  // Holds the values of textShown seen so far; two entries mean that both phases were matched.
  std::set<bool> textPhases;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (textPhases.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    // The condition turns down a phase already seen: the first round takes either, the second only
    // the opposite one.
    const ShotMatch m =
        matchWindow(calculator.display(), calculator.window(), title,
                    testName() + "-" + std::to_string(textPhases.size()), 10s,
                    [&](BlinkPhase p) { return textPhases.count(p.textShown) == 0; });
    // Fatal, since the next line reads the phase and a failed match has none.
    ASSERT_TRUE(m.phase) << m.why;
    textPhases.insert(m.phase->textShown);
  }
  EXPECT_EQ(textPhases.size(), 2U) << "the blinking prompt shown and hidden";
}

TEST(CalculatorScreen, InsertModeShowsTheLowerHalfCursor) {
  CalculatorWindow calculator;
  calculator.display().type("12");
  calculator.display().keys({"Insert"});
  // The reference gets the same input in the same order, "12" and then Insert, so both cursors
  // stand after the same text.
  const platform::TextFrame expected = referenceScreen(
      "12", {}, [](platform::ScriptedKeyboard& k) { k.pressKey(platform::keys::kInsert); });
  ASSERT_EQ(expected.cursor.shape, platform::CursorShape::insert);
  // Only a phase with the cursor shown will do; with it hidden, a cursor of the wrong shape would
  // match too.
  const ShotMatch m = matchWindow(calculator.display(), calculator.window(), expected, testName(),
                                  10s, [](BlinkPhase p) { return p.cursorShown; });
  EXPECT_TRUE(m.phase) << m.why;
}

// The option's text and the two numbers must name the same mode: the program is started with the
// one, the reference drawn with the others.
struct ModeCase {
  const char* option;
  std::uint8_t columns;
  std::uint8_t rows;
};

class CalculatorModes : public testing::TestWithParam<ModeCase> {};

TEST_P(CalculatorModes, TheTitleInTheMode) {
  const ModeCase& c = GetParam();
  CalculatorStart start;
  start.arguments = {c.option};
  CalculatorWindow calculator(start);
  platform::ScreenInfo info;
  info.columns = c.columns;
  info.rows = c.rows;
  const platform::TextFrame title = referenceScreen("", info);
  // Makes sure that the reference took the mode, so that a mismatch below is the window's.
  ASSERT_EQ(title.columns, c.columns);
  ASSERT_EQ(title.rows, c.rows);
  const ShotMatch m =
      matchWindow(calculator.display(), calculator.window(), title,
                  testName() + "-" + std::to_string(c.columns) + "x" + std::to_string(c.rows));
  EXPECT_TRUE(m.phase) << m.why;
}

INSTANTIATE_TEST_SUITE_P(TextModes, CalculatorModes,
                         testing::Values(ModeCase{"--window=40x25", 40, 25},
                                         ModeCase{"--window=80x43", 80, 43},
                                         ModeCase{"--window=80x50", 80, 50}),
                         [](const auto& test) {
                           // to_string takes the std::uint8_t as an int and gives digits, not a
                           // character. The "x" keeps the name to the letters and digits that
                           // GoogleTest accepts.
                           return std::to_string(test.param.columns) + "x" +
                                  std::to_string(test.param.rows);
                         });

}  // namespace
}  // namespace vornellumbrik::test
