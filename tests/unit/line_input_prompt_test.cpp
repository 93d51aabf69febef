// inputNumber on the screen: the prompt, the entry, the line break, the
// messages of a bad entry and the prompt again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "charset/code_page_866.h"
#include "console_support.h"
#include "numeric/bit_cast.h"

namespace vornellumbrik::test {
namespace {

namespace keys = platform::keys;

// Encoded in CP866, one byte per character, so the prompt's bytes compare directly with what row()
// returns.
constexpr std::string_view kPrompt = "Напряжение первичной обмотки U1 (В) "_cp866;

// Queues the whole line and Enter before inputNumber is called, which then takes the keys as typed
// ahead. The cast keeps a byte above 7Fh from turning negative on the way to the key code.
void typeLine(ConsoleRig& rig, std::string_view text) {
  for (char c : text) rig.keyboard().pressKey(keys::character(static_cast<std::uint8_t>(c)));
  rig.keyboard().pressKey(keys::kEnter);
}

TEST(InputNumber, EnterAtOnceIsZeroAndTheCursorGoesToTheNextRow) {
  ConsoleRig rig;
  rig.console().clearScreen();
  typeLine(rig, "");
  const float v = rig.lineInput().inputNumber(kPrompt, true);
  // Comparing the bits also rules out minus zero, which would equal 0.0F as a float.
  EXPECT_EQ(vornellumbrik::bitCast<std::uint32_t>(v), 0U);
  EXPECT_EQ(std::string(rig.row(1)), std::string(kPrompt) + "?");
  EXPECT_EQ(rig.cursor(), "2,1");
  EXPECT_EQ(rig.row(2), "");
}

TEST(InputNumber, ThePromptAndTheEntryTakeTheCurrentColour) {
  ConsoleRig rig;
  rig.console().clearScreen();
  rig.console().setColor(14, 0);
  typeLine(rig, "12");
  EXPECT_EQ(rig.lineInput().inputNumber("U ", true), 12.0F);
  EXPECT_EQ(rig.row(1), "U ? 12");
  // Attribute 0Eh is colour 14 on background 0. In "U ? 12" the columns 1, 3 and 5 hold the
  // prompt, the question mark and the first digit.
  EXPECT_EQ(rig.screen().cell(1, 1).attribute, 0x0E);
  EXPECT_EQ(rig.screen().cell(1, 3).attribute, 0x0E);
  EXPECT_EQ(rig.screen().cell(1, 5).attribute, 0x0E);
}

TEST(InputNumber, WithoutTheQuestionMarkTheEntryFollowsThePrompt) {
  ConsoleRig rig;
  rig.console().clearScreen();
  rig.placeCursor(3, 10);
  typeLine(rig, "");
  rig.lineInput().inputNumber("Wait", false);
  EXPECT_EQ(rig.row(3), "         Wait");
  EXPECT_EQ(rig.cursor(), "4,1");
}

TEST(InputNumber, ABadEntryIsAnsweredWithRedoFromStartAndThePromptAgain) {
  ConsoleRig rig;
  rig.console().clearScreen();
  // Text already on row 2 shows that the extra line break before the message moves the cursor
  // without clearing the row.
  rig.screen().preset(2, 1, "below");
  typeLine(rig, "abc");
  typeLine(rig, "5");
  EXPECT_EQ(rig.lineInput().inputNumber(kPrompt, true), 5.0F);
  EXPECT_EQ(rig.row(1), std::string(kPrompt) + "? abc");
  EXPECT_EQ(rig.row(2), "below") << "the row below the entry is left as it was";
  EXPECT_EQ(rig.row(3), "Redo from start");
  EXPECT_EQ(rig.row(4), std::string(kPrompt) + "? 5");
  EXPECT_EQ(rig.cursor(), "5,1");
}

TEST(InputNumber, OverflowStandsAboveRedoFromStart) {
  ConsoleRig rig;
  rig.console().clearScreen();
  // 1e40 is beyond the largest float, about 3.4e38, so the entry is refused although it is well
  // formed.
  typeLine(rig, "1e40");
  typeLine(rig, "2");
  EXPECT_EQ(rig.lineInput().inputNumber("U ", true), 2.0F);
  EXPECT_EQ(rig.row(1), "U ? 1e40");
  EXPECT_EQ(rig.row(2), "");
  EXPECT_EQ(rig.row(3), "Overflow");
  EXPECT_EQ(rig.row(4), "Redo from start");
  EXPECT_EQ(rig.row(5), "U ? 2");
}

TEST(InputNumber, APromptEndingInColumn80StartsTheEntryOnTheNextRow) {
  ConsoleRig rig;
  rig.console().clearScreen();
  rig.placeCursor(24, 1);
  typeLine(rig, "3");
  // 78 letters and "? " fill all 80 columns of row 24. The wrap scrolls once and Enter scrolls
  // again, so the prompt ends on row 22 and the cursor is back on row 24.
  EXPECT_EQ(rig.lineInput().inputNumber(std::string(78, 'q'), true), 3.0F);
  EXPECT_EQ(rig.row(22), std::string(78, 'q') + "?");
  EXPECT_EQ(rig.row(23), "3");
  EXPECT_EQ(rig.cursor(), "24,1");
}

TEST(InputNumber, AnEntryEndingInColumn80LeavesOneRowEmpty) {
  ConsoleRig rig;
  rig.console().clearScreen();
  typeLine(rig, "12");
  // 76 + 2 + 2 characters fill the row, so the cursor has already wrapped to row 2 when Enter
  // moves it on to row 3.
  EXPECT_EQ(rig.lineInput().inputNumber(std::string(76, 'q'), true), 12.0F);
  EXPECT_EQ(rig.row(1), std::string(76, 'q') + "? 12");
  EXPECT_EQ(rig.cursor(), "3,1");
}

TEST(InputNumber, EnterOnTheFirstRowOfALongEntryBreaksFromThatRow) {
  ConsoleRig rig;
  rig.console().clearScreen();
  rig.keyboard().pressKeys({keys::character('1')});
  for (int i = 0; i < 9; ++i) rig.keyboard().pressKey(keys::character('0'));
  rig.keyboard().pressKeys({keys::kHome, keys::kEnter});
  // The entry starts in column 76, so five of its ten digits stand on row 1 and five on row 2.
  // Home takes the cursor back to row 1, yet Enter still reads the entry whole, as 1e9.
  EXPECT_EQ(rig.lineInput().inputNumber(std::string(73, 'q'), true), 1e9F);
  EXPECT_EQ(rig.cursor(), "2,1") << "the next output writes over the entry's tail";
  EXPECT_EQ(rig.row(2), "00000");
}

}  // namespace
}  // namespace vornellumbrik::test
