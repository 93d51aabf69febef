// The order of the dialogue's questions and where each answer leads, on the
// in-memory platform with redirected answers. Where the answers run out, the
// program stops on the line that was asking, so that line number tells which
// question came next.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/runtime.h"
#include "dialogue/dialogue.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik {
namespace {

struct Outcome {
  StopKind kind = StopKind::normalEnd;
  std::uint8_t error = 0;
  std::uint16_t line = 0;
};

Outcome runWithAnswers(const std::string& answers) {
  platform::MemoryMachine machine(answers, false);
  Runtime runtime(machine.platform());
  Outcome outcome;
  try {
    runtime.start();
    runDialogue(runtime);
  } catch (const ProgramStop& stop) {
    outcome = {stop.reason.kind, stop.reason.error, runtime.keyWatcher.currentLine()};
    runtime.stop(stop);
  }
  return outcome;
}

struct FlowCase {
  const char* name;
  const char* answers;       // one per line
  std::uint16_t askingLine;  // the line whose question found no more answers; 0: a normal end
};

// Lines of the questions: 30 the title prompt, 55 the windings question, 60
// and 250 the first value of each branch, 100 and 430 the core section, 117
// and 700 the weak-core question, 230 and 610 the closing prompts.
constexpr FlowCase kFlowCases[] = {
    {"EnterAtTheTitleAsksTheWindings", "\n", 55},
    {"OneAtTheTitleSkipsTheWindings", "1\n", 60},
    {"TwoAtTheTitleEnds", "2\n", 0},
    {"OtherTitleAnswerAsksTheWindings", "7\n", 55},
    {"OneWinding", "\n1\n", 60},
    {"TwoWindings", "\n2\n", 250},
    {"ThreeWindingsMeansOne", "\n3\n", 60},
    {"ZeroWindingsMeansOne", "\n0\n", 60},
    {"NegativeWindingsMeansOne", "\n-1\n", 60},
    {"ZeroIsAskedAgain", "1\n0\n", 60},
    {"NegativeIsAskedAgain", "1\n-5\n", 60},
    {"TinyPositiveIsAccepted", "1\n1e-30\n", 70},
    {"ZeroSectionIsAskedAgain", "1\n220\n12\n1\n0\n", 100},
    {"NegativeCoefficientIsAskedAgain", "1\n220\n12\n1\n10\n-50\n", 110},
    {"TwoWindingZeroCurrentIsAskedAgain", "\n2\n220\n12\n6\n2\n0\n", 370},
    {"StrongCoreGoesToTheResults", "1\n220\n24\n2\n10\n45\n", 230},
    {"WeakCoreAsks", "1\n220\n12\n1\n4\n50\n", 117},
    {"WeakCoreOneContinues", "1\n220\n12\n1\n4\n50\n1\n", 230},
    {"WeakCoreOtherAnswerContinues", "1\n127\n6.3\n3\n5\n60\n7\n", 230},
    {"WeakCoreTwoAsksTheSectionAgain", "1\n220\n12\n1\n4\n50\n2\n", 100},
    {"SectionAskedAgainThenTheCoefficient", "1\n220\n12\n1\n4\n50\n2\n10\n", 110},
    {"EqualSectionDoesNotWarn", "1\n220\n8\n2\n4.8\n50\n", 230},
    {"SectionJustBelowWarns", "1\n220\n8\n2\n4.79\n50\n", 117},
    {"OneWindingEndsAfterTheClosingPrompt", "1\n220\n24\n2\n10\n45\n2\n", 0},
    {"TwoWindingWeakCoreAsks", "\n2\n220\n12\n6\n2\n0.5\n6\n50\n", 700},
    {"TwoWindingWeakCoreTwoAsksTheSectionAgain", "\n2\n220\n12\n6\n2\n0.5\n6\n50\n2\n", 430},
    {"TwoWindingWeakCoreOneGoesToTheResults", "\n2\n220\n12\n6\n2\n0.5\n6\n50\n1\n", 610},
    {"TwoWindingClosingTwoRestartsAtTheTitle", "\n2\n220\n12\n6\n2\n0.5\n7\n50\n2\n", 30},
    {"TwoWindingOtherClosingAnswerEnds", "\n2\n220\n12\n6\n2\n0.5\n7\n50\n\n", 0},
    {"RestartAsksAgainAndKeepsNothingFromTheTitle", "\n2\n220\n12\n6\n2\n0.5\n7\n50\n2\n\n", 55},
};

class DialogueFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(DialogueFlow, NextQuestion) {
  const FlowCase& c = GetParam();
  const Outcome outcome = runWithAnswers(c.answers);
  if (c.askingLine == 0) {
    EXPECT_EQ(outcome.kind, StopKind::normalEnd);
  } else {
    EXPECT_EQ(outcome.kind, StopKind::fatalError);
    EXPECT_EQ(outcome.error, kInputPastEndOfFile);
    EXPECT_EQ(outcome.line, c.askingLine);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, DialogueFlow, ::testing::ValuesIn(kFlowCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A result beyond single precision is still fatal, on the line that stores it.
TEST(DialogueFatal, PowerOverflowStopsOnLine90) {
  const Outcome outcome = runWithAnswers("1\n220\n1e20\n1e20\n");
  EXPECT_EQ(outcome.kind, StopKind::fatalError);
  EXPECT_EQ(outcome.error, kOverflow);
  EXPECT_EQ(outcome.line, 90);
}

TEST(DialogueFatal, TwoWindingPowerSumOverflowStopsOnLine420) {
  const Outcome outcome = runWithAnswers("\n2\n220\n1e19\n1e19\n3e19\n3e19\n");
  EXPECT_EQ(outcome.kind, StopKind::fatalError);
  EXPECT_EQ(outcome.error, kOverflow);
  EXPECT_EQ(outcome.line, 420);
}

}  // namespace
}  // namespace vornellumbrik
