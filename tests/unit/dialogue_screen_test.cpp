// Whole runs of the dialogue typed at the keyboard, read back from the screen:
// every row of the text window with its colours, and the key line untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime.h"
#include "dialogue/dialogue.h"
#include "platform/memory/memory_machine.h"
#include "unit/dialogue_transcript.h"

namespace vornellumbrik {
namespace {

using test::cp866;

// Attributes: foreground + 16 x background, 80h for blinking.
constexpr std::uint8_t kStars = 0x0A;     // light green
constexpr std::uint8_t kTitle = 0x04;     // red
// 80h for blinking plus 0Bh for the colour makes 8Bh. The title prompt and the closing prompt
// share it.
constexpr std::uint8_t kBlinking = 0x8B;  // blinking light cyan
constexpr std::uint8_t kQuestion = 0x0F;  // bright white
constexpr std::uint8_t kPrompt = 0x0E;    // yellow
constexpr std::uint8_t kError = 0x04;     // red
constexpr std::uint8_t kCore = 0x09;      // light blue
constexpr std::uint8_t kResults = 0x05;   // magenta

// One expected screen row. The attribute covers the cells the text occupies, its trailing spaces
// included; the cells to the right of the text are expected in 07h.
struct Row {
  // Cyrillic letters take two bytes here, so size() is not the width on the screen. Convert with
  // cp866 before measuring.
  std::string text;  // UTF-8
  std::uint8_t attribute;
};
using Rows = std::vector<Row>;

// The answer joins the blinking row, so what is typed at the title prompt is expected in blinking
// light cyan too. An empty answer leaves the bare prompt.
Rows titleRows(const std::string& answer) {
  return {
      {"                   ************************************************", kStars},
      {"                                 Vornellumbrik v 1.2", kTitle},
      {"                          Нажмите ENTER для продолжения" + answer, kBlinking},
      {"                   ************************************************", kStars},
  };
}

// The rows of b go below those of a. The left side is taken by value, so joining never changes a
// named list.
Rows operator+(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Adds the "? " between a question and its answer. With kU1 and "220" the row ends in "U1 (В) ?
// 220", the space before the mark coming from kU1 itself.
Row prompt(const std::string& text, const std::string& answer, std::uint8_t attribute = kPrompt) {
  return {text + "? " + answer, attribute};
}

// Leading and trailing spaces in these texts are part of the expected screen, since rows are
// compared character by character.
const std::string kU1 = "Напряжение первичной обмотки U1 (В) ";
const std::string kU2 = "Напряжение вторичной обмотки U2 (В) ";
const std::string kI2 = "Сила тока во вторичной обмотке I2 (A) ";
const std::string kS = " Сечение рабочего керна S (см^2) ";
const std::string kK = " Коэффициент k ";
// Has a question mark of its own in the middle; prompt still adds another one at the end, before
// the answer.
const std::string kWeak =
    "Сердечник слабоват! Продолжить расчёт,? 1- Да; 2 - Ввести данные заново ";
const std::string kWindings = "Сколько вторичных обмоток в трансформаторе";
// The star lines above and below the results differ in length, so one cannot replace the other in
// an exact comparison.
const std::string kTopStars = "*************************************************";
const std::string kBottomStars = "**************************************************";
const std::string kExit = "Нажмите ENTER для выхода из программы";

// The upper stars are light blue, the lower ones magenta like the results. Five lines give seven
// rows, seven lines give nine.
Rows results(const std::vector<std::string>& lines) {
  Rows rows{{kTopStars, kCore}};
  for (const std::string& line : lines) rows.push_back({line, kResults});
  rows.push_back({kBottomStars, kResults});
  return rows;
}

// Both voltages are asked before either current, so the answers follow the key order 220, 12, 6,
// 2, 0.5.
Rows twoWindingEntries() {
  return {prompt(kU1, "220"), prompt("Напряжение вторичной обмотки №1 U2 (В) ", "12"),
          prompt("Напряжение вторичной обмотки №2 U3 (В) ", "6"),
          prompt("Сила тока во вторичной обмотке №1 I2 (A) ", "2"),
          prompt("Сила тока во вторичной обмотке №2 I3 (A) ", "0.5")};
}

// The figures fit these entries with S 6 and k 50: W1 is 220 * 50 / 6 = 1833.333, I1 is (12 * 2 +
// 6 * 0.5) / 220 = .1227273, and W2 is 12 * 50 / 6 with 3 percent added, 103.
Rows twoWindingResults() {
  return results({
      "Число витков в первичной обмотке W1= 1833.333 ",
      "Сила тока в первичной обмотке I1= .1227273 A",
      "Диаметр провода первичной обмотки D1= .2522337 мм^2",
      "Число витков во вторичной обмотке №1 W2= 103 ",
      "Диаметр провода вторичной обмотки №1 D2= 1.018234 мм^2",
      "Число витков во вторичной обмотке №2 W3= 51.5 ",
      "Диаметр провода вторичной обмотки №2 D3= .5091169 мм^2",
  });
}

struct ScreenCase {
  // Becomes the last part of the test's name, so it must be unique in the list and free of spaces.
  std::string name;
  std::string keys;      // typed, 0Dh for Enter
  // Entry 0 is compared with screen row 1, so a case must fit the window without scrolling it.
  // TwoWindingExample, for one, fills 23 rows.
  Rows rows;             // rows 1 to 24 from the top; the rest blank
  bool toTheEnd = true;  // false: the run still waits for a key after the last one
};

// The golden worked example's rows.
Rows goldenRows() {
  Rows rows;
  for (const test::GoldenRow& row : test::GoldenScreen::workedExample().rows()) {
    rows.push_back({row.text, row.attribute});
  }
  return rows;
}

// How the keys steer the dialogue: 1 at the title leads straight to the one-winding questions, a
// bare Enter asks for the number of windings first. In SecondExampleStrongCore, 1 answers the
// title, then 220, 24, 2, 10 and 45 answer U1, U2, I2, S and k, and the last Enter the closing
// prompt. At the weak core warning 1 and 7 go on to the results, while 2 asks for S again.
std::vector<ScreenCase> screenCases() {
  return {
      // The closing prompt's Enter ends it, and leaves the screen as it was.
      {"FirstExampleWeakCoreOne", test::GoldenScreen::workedExample().keys(true), goldenRows()},
      {"SecondExampleStrongCore", "1\r220\r24\r2\r10\r45\r\r",
       titleRows("1") +
           Rows{prompt(kU1, "220"), prompt(kU2, "24"), prompt(kI2, "2"), prompt(kS, "10"),
                prompt(kK, "45")} +
           results({
               "Число витков в первичной обмотке W1= 990 ",
               "Сила тока в первичной обмотке I1= .2181818 A",
               "Диаметр провода первичной обмотки D1= .3363115 мм^2",
               "Число витков во вторичной обмотке W2= 111.24 ",
               "Диаметр провода вторичной обмотки D2= 1.018234 мм^2",
           }) +
           Rows{{kExit, kBlinking}}},
      {"ThirdExampleThreeWindingsMeansOne", "\r3\r127\r6.3\r3\r5\r60\r7\r\r",
       // clang-format off
       titleRows("") + Rows{{kWindings + "? 3", kQuestion}, prompt(kU1, "127"), prompt(kU2, "6.3"),
                            prompt(kI2, "3"), prompt(kS, "5"), prompt(kK, "60"),
                            prompt(kWeak, "7", kCore)} +
           // clang-format on
           results({
               "Число витков в первичной обмотке W1= 1524 ",
               "Сила тока в первичной обмотке I1= .1488189 A",
               "Диаметр провода первичной обмотки D1= .2777548 мм^2",
               "Число витков во вторичной обмотке W2= 77.868 ",
               "Диаметр провода вторичной обмотки D2= 1.247077 мм^2",
           }) +
           Rows{{kExit, kBlinking}}},
      {"TwoWindingExample", "\r2\r220\r12\r6\r2\r0.5\r6\r50\r1\r\r",
       titleRows("") + Rows{{kWindings + "? 2", kQuestion}} + twoWindingEntries() +
           Rows{prompt(kS, "6"), prompt(kK, "50"), prompt(kWeak, "1", kCore)} +
           twoWindingResults() + Rows{{kExit, kBlinking}}},
      // Zero and negative values: the red line and the question again in yellow.
      {"RefusedValues", "1\r0\r-5\r220\r12\r1\r0\r10\r50\r\r",
       titleRows("1") +
           Rows{prompt(kU1, "0"),
                {std::string(test::kBadValueLine), kError},
                prompt(kU1, "-5"),
                {std::string(test::kBadValueLine), kError},
                prompt(kU1, "220"),
                prompt(kU2, "12"),
                prompt(kI2, "1"),
                prompt(kS, "0"),
                {std::string(test::kBadValueLine), kError},
                prompt(kS, "10"),
                prompt(kK, "50")} +
           results({
               "Число витков в первичной обмотке W1= 1100 ",
               "Сила тока в первичной обмотке I1= 5.454545E-02 A",
               "Диаметр провода первичной обмотки D1= .1681558 мм^2",
               "Число витков во вторичной обмотке W2= 61.8 ",
               "Диаметр провода вторичной обмотки D2= .72 мм^2",
           }) +
           Rows{{kExit, kBlinking}}},
      // One winding: the section is asked again in the light blue of the
      // warning, the coefficient in yellow.
      {"OneWindingWeakCoreTwo", "1\r220\r12\r1\r4\r50\r2\r10\r50\r\r",
       titleRows("1") +
           Rows{prompt(kU1, "220"), prompt(kU2, "12"), prompt(kI2, "1"), prompt(kS, "4"),
                prompt(kK, "50"), prompt(kWeak, "2", kCore), prompt(kS, "10", kCore),
                prompt(kK, "50")} +
           results({
               "Число витков в первичной обмотке W1= 1100 ",
               "Сила тока в первичной обмотке I1= 5.454545E-02 A",
               "Диаметр провода первичной обмотки D1= .1681558 мм^2",
               "Число витков во вторичной обмотке W2= 61.8 ",
               "Диаметр провода вторичной обмотки D2= .72 мм^2",
           }) +
           Rows{{kExit, kBlinking}}},
      // Two windings: the section is asked again in yellow.
      {"TwoWindingWeakCoreTwo", "\r2\r220\r12\r6\r2\r0.5\r6\r50\r2\r",
       titleRows("") + Rows{{kWindings + "? 2", kQuestion}} + twoWindingEntries() +
           Rows{prompt(kS, "6"), prompt(kK, "50"), prompt(kWeak, "2", kCore), prompt(kS, "")},
       false},
  };
}

class DialogueScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(DialogueScreen, RowsAndColours) {
  const ScreenCase& c = GetParam();
  // The runtime is built on this machine's platform, so the machine is declared first and outlives
  // it.
  platform::MemoryMachine machine;
  machine.keyboard.type(c.keys);
  Runtime runtime(machine.platform());
  // Tells the two ways out apart: ProgramStop sets it, WaitForever leaves it false.
  bool ended = false;
  try {
    runtime.start();
    runDialogue(runtime);
  } catch (const ProgramStop& stop) {
    ended = true;
    EXPECT_EQ(stop.reason.kind, StopKind::normalEnd);
    // Called before the screen is read, so the checks below also cover what stopping the runtime
    // leaves there.
    runtime.stop(stop);
  } catch (const platform::WaitForever&) {
    // Waiting for the next key.
  }
  EXPECT_EQ(ended, c.toTheEnd);
  // Catches a run that came to its end with typed keys still unread.
  EXPECT_TRUE(machine.keyboard.scriptDone());

  for (int row = 1; row <= 25; ++row) {
    const bool listed = row <= static_cast<int>(c.rows.size());
    // Converted first, one byte for each cell, so that text.size() below is a column count. A row
    // past the list gets an empty text.
    const std::string text = listed ? cp866(c.rows[static_cast<std::size_t>(row - 1)].text) : "";
    std::string expected = text;
    expected.resize(80, ' ');
    EXPECT_EQ(machine.screen.rowText(row), expected) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      // listed is tested first because it guards the index into c.rows.
      const std::uint8_t attribute = listed && column <= static_cast<int>(text.size())
                                         ? c.rows[static_cast<std::size_t>(row - 1)].attribute
                                         : std::uint8_t{0x07};
      if (machine.screen.cell(row, column).attribute != attribute) {
        // int{} makes the attributes print as numbers; a std::uint8_t would go to the stream as a
        // character.
        ADD_FAILURE() << "row " << row << " column " << column << ": attribute "
                      << int{machine.screen.cell(row, column).attribute} << ", expected "
                      << int{attribute};
        // One report for a row is enough. This leaves the column loop only, so the next row is
        // still checked.
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, DialogueScreen, ::testing::ValuesIn(screenCases()),
                         [](const auto& test) { return test.param.name; });

// At its closing prompt the worked example is the golden screen, cell by
// cell, and the cursor stands after the prompt in its normal shape.
TEST(DialogueScreenGolden, TheWorkedExampleAtItsClosingPromptIsTheGoldenScreen) {
  const test::GoldenScreen& golden = test::GoldenScreen::workedExample();
  platform::MemoryMachine machine;
  // Called without the true that the finished case passes, so the closing prompt stays unanswered
  // and the run must end in WaitForever.
  machine.keyboard.type(golden.keys());
  Runtime runtime(machine.platform());
  EXPECT_THROW(
      {
        runtime.start();
        runDialogue(runtime);
      },
      platform::WaitForever);
  for (int row = 1; row <= 25; ++row) {
    std::string expected = cp866(golden.rowCells(row));
    expected.resize(80, ' ');
    EXPECT_EQ(machine.screen.rowText(row), expected) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      // Here the golden screen gives the colour of each cell, also to the right of the text.
      if (machine.screen.cell(row, column).attribute != golden.attribute(row, column)) {
        ADD_FAILURE() << "row " << row << " column " << column << ": attribute "
                      << int{machine.screen.cell(row, column).attribute} << ", expected "
                      << int{golden.attribute(row, column)};
        break;
      }
    }
  }
  EXPECT_EQ(machine.screen.cursorRow(), golden.cursor().row);
  EXPECT_EQ(machine.screen.cursorColumn(), golden.cursor().column);
  EXPECT_EQ(machine.screen.cursorSetting(), golden.cursor().insert
                                                ? platform::CursorSetting::insert
                                                : platform::CursorSetting::normal);
}

// After a two-winding calculation, 2 at the closing prompt prints the title
// block again below the old results, without clearing the screen.
TEST(DialogueScreenRestart, TitleBlockAppearsBelowTheOldResults) {
  platform::MemoryMachine machine;
  // The last three answers count here: 1 goes on past the weak core warning, 2 at the closing
  // prompt starts over, and 2 at the new title prompt ends the program.
  machine.keyboard.type("\r2\r220\r12\r6\r2\r0.5\r6\r50\r1\r2\r2\r");
  Runtime runtime(machine.platform());
  try {
    runtime.start();
    runDialogue(runtime);
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.reason.kind, StopKind::normalEnd);
    runtime.stop(stop);
  }
  // 23 rows of the first calculation and the 4 rows of the new title block
  // have scrolled the window up by four rows.
  auto rowIs = [&](int row, const std::string& utf8) {
    std::string expected = cp866(utf8);
    expected.resize(80, ' ');
    EXPECT_EQ(machine.screen.rowText(row), expected) << "row " << row;
  };
  // This was row 21 of the first calculation; four rows of scrolling bring it to 17.
  rowIs(17, "Диаметр провода вторичной обмотки №2 D3= .5091169 мм^2");
  rowIs(18, kBottomStars);
  rowIs(19, kExit + "2");
  const Rows title = titleRows("2");
  for (int i = 0; i < 4; ++i) rowIs(20 + i, title[static_cast<std::size_t>(i)].text);
  // Row 21 holds the second title row, and column 34 lies within its text.
  EXPECT_EQ(machine.screen.cell(21, 34).attribute, kTitle);
  rowIs(24, "");
  rowIs(25, "");
  EXPECT_EQ(machine.screen.cell(25, 1).attribute, 0x07);
}

}  // namespace
}  // namespace vornellumbrik

namespace vornellumbrik {
namespace {

// Runs the keys and looks through the timer's periods for a tone. ProgramStop is not caught, so a
// script must leave the dialogue waiting at a question.
bool soundedAnything(const std::string& keys) {
  platform::MemoryMachine machine;
  machine.keyboard.type(keys);
  Runtime runtime(machine.platform());
  try {
    runtime.start();
    runDialogue(runtime);
  } catch (const platform::WaitForever&) {
    // Waiting at the next question; every queued tone has played.
  }
  for (std::uint16_t divisor : machine.timer.periods()) {
    // A zero divisor does not count as sound, so a list of nothing but zeros means silence.
    if (divisor != 0) return true;
  }
  return false;
}

TEST(DialogueTone, RefusedValuesSoundTheErrorTone) {
  EXPECT_TRUE(soundedAnything("1\r0\r"));
  EXPECT_TRUE(soundedAnything("1\r-5\r"));
  // The refused zero is the second winding's current I3, after five accepted values.
  EXPECT_TRUE(soundedAnything("\r2\r220\r12\r6\r2\r0\r"));
}

TEST(DialogueTone, AcceptedValuesAreSilent) {
  // S 4 with k 50 also brings up the weak core warning, so this shows that the warning is silent
  // too.
  EXPECT_FALSE(soundedAnything("1\r220\r12\r1\r4\r50\r1\r"));
}

}  // namespace
}  // namespace vornellumbrik
