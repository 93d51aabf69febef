// The entry when standard input or standard output is not the console, and
// the entry on the printer echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_support.h"

namespace vornellumbrik::test {
namespace {

namespace keys = platform::keys;

// Reads entries until the input ends; the values, and the stop at the end.
struct Entries {
  // Holds accepted entries only: a refused one is asked for again inside inputNumber and adds
  // nothing here.
  std::vector<float> values;
  std::optional<ProgramStop> stop;
};

// The end of the input leaves inputNumber as a ProgramStop, which ends the loop and is kept in the
// result. The limit of 20 is above the number of lines in every case, so a read that never stopped
// would show up as a missing stop instead of a hang.
Entries readAll(ConsoleRig& rig, std::string_view prompt = "U ") {
  Entries run;
  run.stop = stopOf([&] {
    for (int i = 0; i < 20; ++i) run.values.push_back(rig.lineInput().inputNumber(prompt, true));
  });
  return run;
}

struct LineEndCase {
  const char* name;
  // A std::string built with a length can carry a zero byte in the middle of the input.
  std::string input;
  std::vector<float> values;
};

class RedirectedInput : public ::testing::TestWithParam<LineEndCase> {};

// CR LF is one line end but LF CR is two, so "5\n\r" gives 5 and then an empty entry, 0. A last
// line without an end is dropped: "1\r\n22" gives only 1. A bad line adds no value, so "1\xE0"
// followed by 3 gives only 3.
TEST_P(RedirectedInput, EachLineIsOneEntryAndTheEndIsInputPastEndOfFile) {
  const LineEndCase& c = GetParam();
  ConsoleRig rig({}, c.input);
  const Entries run = readAll(rig);
  EXPECT_EQ(run.values, c.values);
  ASSERT_TRUE(run.stop.has_value());
  EXPECT_EQ(run.stop->reason.kind, StopKind::fatalError);
  EXPECT_EQ(run.stop->reason.error, kInputPastEndOfFile);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RedirectedInput,
    ::testing::Values(
        LineEndCase{"CrLfLines", "1\r\n220\r\n", {1.0F, 220.0F}},
        LineEndCase{"LfLines", "1\n220\n", {1.0F, 220.0F}},
        LineEndCase{"CrLines", "1\r220\r", {1.0F, 220.0F}},
        LineEndCase{"MixedLineEnds", "1\n2\r3\r\n\n4\r\n", {1.0F, 2.0F, 3.0F, 0.0F, 4.0F}},
        LineEndCase{"EmptyLinesAreZero", "\r\n\r\n", {0.0F, 0.0F}},
        LineEndCase{"LfCrIsTwoLineEnds", "5\n\r", {5.0F, 0.0F}},
        LineEndCase{"LastLineWithoutEnd", "1\r\n22", {1.0F}},
        LineEndCase{"EmptyInput", "", {}},
        LineEndCase{"BackspaceByte", "12\b3\r\n", {13.0F}},
        LineEndCase{"EscapeByteErasesTheEntry", "99\x1b" "5\r\n", {5.0F}},
        LineEndCase{"TabByteIsBlanks", "\t1\r\n", {1.0F}},
        LineEndCase{"CtrlKByteIsHome", "2\x0b" "1\r\n", {1.0F}},
        LineEndCase{"CtrlRByteInserts", "2\x0b\x12" "1\r\n", {12.0F}},
        LineEndCase{"RefusedBytesDoNothing", "\x07" "1\x0c\r\n", {1.0F}},
        LineEndCase{"ZeroByteIsABadCharacter", std::string("1\0\r\n2\r\n", 6), {2.0F}},
        LineEndCase{"ControlCharacterMakesItBad", "1\x01\r\n2\r\n", {2.0F}},
        LineEndCase{"CyrillicMakesItBad", "1\xE0\r\n3\r\n", {3.0F}},
        LineEndCase{"LongLinesKeep255", std::string(300, '1') + "\r\n", {}}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

// Redirected bytes go into the entry in runs of 16, as typed-ahead keys do: the
// run that would take the entry past 255 characters is refused whole.
TEST(RedirectedInput, TheRunThatDoesNotFitALongLineIsRefusedWithABeep) {
  struct Case {
    std::string line;
    float value;
  };
  // The first 240 characters are 15 full runs ending in "7". In the first case the last run is 14
  // blanks and "12", 16 characters that would make 256, so it is dropped and 7 remains. With one
  // blank fewer the entry is 255 long and fits, and as blanks inside a number do not count it
  // reads as 712.
  const Case cases[] = {
      {std::string(239, ' ') + "7" + std::string(14, ' ') + "12", 7.0F},  // 256: the last run goes
      {std::string(239, ' ') + "7" + std::string(13, ' ') + "12", 712.0F},  // 255 fit
  };
  for (const Case& c : cases) {
    ConsoleRig rig({}, c.line + "\r\n");
    const Entries run = readAll(rig);
    // Has to stop the test here on a mismatch, because the next line indexes the vector.
    ASSERT_EQ(run.values.size(), 1U);
    EXPECT_EQ(run.values[0], c.value) << c.line.size() << " characters";
    EXPECT_EQ(rig.screen().beeps(), c.line.size() > 255 ? 1 : 0);
  }
}

TEST(RedirectedInput, CtrlCByteBreaks) {
  ConsoleRig rig({}, "12\x03");
  const Entries run = readAll(rig);
  ASSERT_TRUE(run.stop.has_value());
  // The byte 03h must act as the break key does, so the stop is a user break and not the end of
  // the input that follows it.
  EXPECT_EQ(run.stop->reason.kind, StopKind::userBreak);
}

TEST(RedirectedInput, AnInterruptedReadChecksForKeysAndReadsAgain) {
  ConsoleRig rig({}, "42\r\n");
  rig.machine.streams.interruptBefore(1);
  const Entries run = readAll(rig);
  // An interrupted read must not be taken for the end of the input, nor lose bytes: 42 arrives
  // whole.
  EXPECT_EQ(run.values, std::vector<float>{42.0F});
}

TEST(RedirectedInput, TheEchoGoesToTheScreenAsOneRunPerLine) {
  ConsoleRig rig({}, "12345\r\n");
  rig.console().clearScreen();
  rig.console().writeText("U ? ");
  // Counted after the prompt is written, so that the difference covers the echo alone.
  const int before = rig.screen().cellWrites();
  EXPECT_THROW(
      {
        rig.lineInput().readEntryLine();
        rig.lineInput().readEntryLine();
      },
      ProgramStop);
  EXPECT_EQ(rig.row(1), "U ? 12345");
  // Five characters put one at a time would raise the count by five.
  EXPECT_EQ(rig.screen().cellWrites(), before + 1) << "never put because the input is idle";
}

TEST(RedirectedInput, AtTheEndTheCursorMovesToTheEndOfTheEntry) {
  // The byte 0Bh acts as Home and takes the cursor back to column 1. The end of the input must
  // then move it behind "123", to column 4, or later output would overwrite the entry.
  ConsoleRig rig({}, "123\x0b");
  rig.console().clearScreen();
  EXPECT_THROW(rig.lineInput().readEntryLine(), ProgramStop);
  EXPECT_EQ(rig.cursor(), "1,4");
}

TEST(RedirectedOutput, PromptAndMessagesGoToTheOutputTheEchoToTheScreen) {
  // No redirected input, so the entries come from the keyboard; the false makes standard output
  // something other than the console.
  ConsoleRig rig({}, std::nullopt, false);
  rig.console().clearScreen();
  for (const char* line : {"1x", "12"}) {
    for (const char* p = line; *p != 0; ++p) {
      rig.keyboard().pressKey(keys::character(static_cast<std::uint8_t>(*p)));
    }
    rig.keyboard().pressKey(keys::kEnter);
  }
  EXPECT_EQ(rig.lineInput().inputNumber("U ", true), 12.0F);
  // A refused entry is followed by its own line end and an empty line before the message, the same
  // layout as on the screen.
  EXPECT_EQ(rig.machine.streams.output(), "U ? 1x\r\n\r\nRedo from start\r\nU ? 12\r\n");
  EXPECT_EQ(rig.row(1), "1x");
  EXPECT_EQ(rig.row(2), "12");
  EXPECT_EQ(rig.cursor(), "3,1") << "the screen moves on after each entry";
}

TEST(RedirectedOutput, TheEditedEntryIsWrittenOnceWhole) {
  ConsoleRig rig({}, std::nullopt, false);
  rig.console().clearScreen();
  // Left puts the cursor on the 3, Backspace then deletes the 2 before it, and Enter after Home
  // still takes all of "13". Output already sent to a file cannot be edited, so only the finished
  // entry may appear there.
  rig.keyboard().pressKeys({keys::character('1'), keys::character('2'), keys::character('3'),
                            keys::kLeft, keys::kBackspace, keys::kHome, keys::kEnter});
  EXPECT_EQ(rig.lineInput().inputNumber("U ", true), 13.0F);
  EXPECT_EQ(rig.machine.streams.output(), "U ? 13\r\n");
  EXPECT_EQ(rig.row(1), "13");
}

TEST(BothRedirected, OnlyTheOutputGetsTheDialogue) {
  // The two backspaces erase "13", so the first entry is 2. The second call goes through "abc" and
  // "1e40", refusing both, before it returns 7.
  ConsoleRig rig({}, std::string("13\b\b2\r\nabc\r\n1e40\r\n7\r\n"), false);
  std::vector<float> values;
  values.push_back(rig.lineInput().inputNumber("U ", true));
  values.push_back(rig.lineInput().inputNumber("V", false));
  EXPECT_EQ(values, (std::vector<float>{2.0F, 7.0F}));
  EXPECT_EQ(rig.machine.streams.output(),
            "U ? 2\r\n"
            "Vabc\r\n\r\nRedo from start\r\n"
            "V1e40\r\n\r\nOverflow\r\nRedo from start\r\n"
            "V7\r\n");
  // With both streams redirected neither the echo nor a line break may touch the screen, so the
  // cursor also stays at the top left.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.row(r), "") << r;
  EXPECT_EQ(rig.cursor(), "1,1");
}

// A zero byte of the input is the character FEh in the entry, and so in the
// transcript.
TEST(BothRedirected, AZeroByteIsTheCharacterFEh) {
  // The length 7 is needed: without it the string would end at the zero byte and lose the rest of
  // the input.
  ConsoleRig rig({}, std::string("1\0\r\n2\r\n", 7), false);
  EXPECT_EQ(rig.lineInput().inputNumber("U ", true), 2.0F);
  EXPECT_EQ(rig.machine.streams.output(), "U ? 1\xFE\r\n\r\nRedo from start\r\nU ? 2\r\n");
}

TEST(PrinterEcho, TheEntryIsPrintedOnceWithThePromptAndTheLineEnd) {
  ConsoleRig rig;
  // Switched on before the call so that the prompt is printed as well.
  rig.console().togglePrinterEcho();
  rig.keyboard().pressKeys({keys::character('1'), keys::character('2'), keys::kBackspace,
                            keys::character('5'), keys::kEnter});
  EXPECT_EQ(rig.lineInput().inputNumber("U ", true), 15.0F);
  // The erased 2 must not show: paper cannot be corrected, so the printer gets the entry only once
  // it is finished.
  EXPECT_EQ(rig.machine.printer.current(), "U ? 15\r\n");
  EXPECT_EQ(rig.row(1), "U ? 15");
}

TEST(PrinterEcho, WithRedirectedOutputThePrinterGetsTheEntryOnly) {
  ConsoleRig rig({}, std::string("12\r\n"), false);
  rig.console().togglePrinterEcho();
  EXPECT_EQ(rig.lineInput().inputNumber("U ", true), 12.0F);
  // The prompt and the line end go to the redirected output and not to the printer, which gets
  // just the two digits.
  EXPECT_EQ(rig.machine.printer.current(), "12");
  EXPECT_EQ(rig.machine.streams.output(), "U ? 12\r\n");
}

}  // namespace
}  // namespace vornellumbrik::test
