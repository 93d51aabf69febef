// What each PC key press means to the entry line.
#include "console/entry_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/scripted_keyboard.h"

namespace vornellumbrik {
namespace {

namespace keys = platform::keys;
using platform::KeyPress;
using Kind = KeyEvent::Kind;

// One row of the decoding table: a key press and the answer decodeKey must give for it. The suites
// below group the rows by the kind of answer, and the one test body of DecodeKey serves them all.
struct DecodeCase {
  // Used as the last part of the test's name, so it must be unique within its suite and free of
  // spaces. The tables pass string literals, which last as long as the program, so a plain pointer
  // is enough.
  const char* name;
  // Character code first, then scan code. The tables write some presses as raw pairs: {0xE0, 0x86}
  // is F12 with E0h in the place of the character code.
  KeyPress key;
  // Empty means that the key is dropped and gives no event at all.
  std::optional<KeyEvent> event;
};

// clang-format off
std::optional<KeyEvent> ch(std::uint8_t c) { return KeyEvent{Kind::character, c, EditKey::enter, 0}; }
// The fields that do not belong to the kind get fixed fillers, here 0 for the character and for
// the function number.
std::optional<KeyEvent> ed(EditKey k) { return KeyEvent{Kind::edit, 0, k, 0}; }
// clang-format on
std::optional<KeyEvent> fn(int n) {
  // The cast is needed because braces do not accept a narrowing int. EditKey::enter is a filler
  // here, not a press of Enter, so the kind has to be read before the other fields.
  return KeyEvent{Kind::functionKey, 0, EditKey::enter, static_cast<std::uint8_t>(n)};
}
// Not the same as a dropped key: a refused one does give an event, of a kind of its own, so the
// caller can react to it.
std::optional<KeyEvent> refused() {
  return KeyEvent{Kind::refused, 0, EditKey::enter, 0};
}
const std::optional<KeyEvent> kDropped = std::nullopt;

// Turns an answer into text, so that a failed comparison shows both sides in words. Only the field
// that belongs to the kind goes in: '7' becomes "character 55" and F12 becomes "F12". Differences
// in the filler fields therefore do not fail a test.
std::string describe(const std::optional<KeyEvent>& e) {
  if (!e) return "dropped";
  switch (e->kind) {
    // clang-format off
    case Kind::character: return "character " + std::to_string(e->character);
    // The editing key appears as the number of its enumerator, so a failure has to be looked up in
    // EditKey.
    case Kind::edit: return "edit " + std::to_string(static_cast<int>(e->edit));
    case Kind::functionKey: return "F" + std::to_string(e->functionNumber);
    case Kind::refused: return "refused";
      // clang-format on
  }
  // Reached only by a kind that has no case above. A new kind needs its own case, or its events
  // will be described by this mark alone.
  return "?";
}

// Keeps no state. It exists so that the suites below can feed their tables to the same test.
class DecodeKey : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeKey, GivesTheEventOfTheTable) {
  const DecodeCase& c = GetParam();
  // Both sides go through describe, so an empty answer is compared as "dropped" and the optionals
  // need no check before use.
  EXPECT_EQ(describe(decodeKey(c.key)), describe(c.event));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Characters, DecodeKey,
    ::testing::Values(DecodeCase{"Digit", keys::character('7'), ch('7')},
                      DecodeCase{"Space", keys::character(' '), ch(' ')},
                      DecodeCase{"Cyrillic", KeyPress{0x8D, 0x16}, ch(0x8D)},
                      DecodeCase{"HouseGlyph", keys::kCtrlBackspace, ch(0x7F)},
                      DecodeCase{"Byte80", KeyPress{0x80, 0x21}, ch(0x80)},
                      DecodeCase{"ByteFE", KeyPress{0xFE, 0}, ch(0xFE)},
                      DecodeCase{"ByteFF", KeyPress{0xFF, 0}, ch(0xFF)},
                      DecodeCase{"FDGivesNothing", KeyPress{0xFD, 0}, kDropped},
                      DecodeCase{"CtrlA", keys::ctrl('A'), ch(0x01)},
                      DecodeCase{"CtrlD", keys::ctrl('D'), ch(0x04)},
                      DecodeCase{"CtrlO", keys::ctrl('O'), ch(0x0F)},
                      DecodeCase{"CtrlP", keys::ctrl('P'), ch(0x10)},
                      DecodeCase{"CtrlQ", keys::ctrl('Q'), ch(0x11)},
                      DecodeCase{"CtrlS", keys::ctrl('S'), ch(0x13)},
                      DecodeCase{"CtrlV", keys::ctrl('V'), ch(0x16)},
                      DecodeCase{"CtrlZ", keys::ctrl('Z'), ch(0x1A)}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    EditingKeys, DecodeKey,
    ::testing::Values(DecodeCase{"Enter", keys::kEnter, ed(EditKey::enter)},
                      DecodeCase{"CtrlM", keys::ctrl('M'), ed(EditKey::enter)},
                      DecodeCase{"Backspace", keys::kBackspace, ed(EditKey::backspace)},
                      DecodeCase{"CtrlH", keys::ctrl('H'), ed(EditKey::backspace)},
                      DecodeCase{"CtrlC", keys::ctrl('C'), ed(EditKey::breakKey)},
                      DecodeCase{"NoCodesAtAll", KeyPress{0, 0}, ed(EditKey::breakKey)},
                      DecodeCase{"Del", keys::kDelete, ed(EditKey::deleteKey)},
                      DecodeCase{"GreyDel", keys::grey(keys::kDelete), ed(EditKey::deleteKey)},
                      DecodeCase{"CtrlE", keys::ctrl('E'), ed(EditKey::eraseToEnd)},
                      DecodeCase{"CtrlEnd", keys::kCtrlEnd, ed(EditKey::eraseToEnd)},
                      DecodeCase{"Esc", keys::kEscape, ed(EditKey::eraseEntry)},
                      DecodeCase{"CtrlU", keys::ctrl('U'), ed(EditKey::eraseEntry)},
                      DecodeCase{"Home", keys::kHome, ed(EditKey::home)},
                      DecodeCase{"GreyHome", keys::grey(keys::kHome), ed(EditKey::home)},
                      DecodeCase{"CtrlK", keys::ctrl('K'), ed(EditKey::home)},
                      DecodeCase{"End", keys::kEnd, ed(EditKey::end)},
                      DecodeCase{"CtrlN", keys::ctrl('N'), ed(EditKey::end)},
                      DecodeCase{"Left", keys::kLeft, ed(EditKey::left)},
                      DecodeCase{"GreyLeft", keys::grey(keys::kLeft), ed(EditKey::left)},
                      DecodeCase{"CtrlCloseBracket", KeyPress{0x1D, 0x1B}, ed(EditKey::left)},
                      DecodeCase{"Right", keys::kRight, ed(EditKey::right)},
                      DecodeCase{"CtrlBackslash", KeyPress{0x1C, 0x2B}, ed(EditKey::right)},
                      DecodeCase{"CtrlLeft", keys::kCtrlLeft, ed(EditKey::wordLeft)},
                      DecodeCase{"CtrlB", keys::ctrl('B'), ed(EditKey::wordLeft)},
                      DecodeCase{"CtrlRight", keys::kCtrlRight, ed(EditKey::wordRight)},
                      DecodeCase{"CtrlF", keys::ctrl('F'), ed(EditKey::wordRight)},
                      DecodeCase{"Tab", keys::kTab, ed(EditKey::tab)},
                      DecodeCase{"CtrlI", keys::ctrl('I'), ed(EditKey::tab)},
                      DecodeCase{"Ins", keys::kInsert, ed(EditKey::insertToggle)},
                      DecodeCase{"GreyIns", KeyPress{0xE0, 0x52}, ed(EditKey::insertToggle)},
                      DecodeCase{"CtrlR", keys::ctrl('R'), ed(EditKey::insertToggle)},
                      DecodeCase{"CtrlJ", keys::ctrl('J'), ed(EditKey::lineFeed)},
                      DecodeCase{"CtrlEnter", keys::kCtrlEnter, ed(EditKey::lineFeed)},
                      DecodeCase{"CtrlT", keys::ctrl('T'), ed(EditKey::keyLineToggle)}),
    [](const auto& param) { return std::string(param.param.name); });

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, DecodeKey,
    ::testing::Values(DecodeCase{"F1", keys::function(1), fn(1)},
                      DecodeCase{"F10", keys::function(10), fn(10)},
                      DecodeCase{"F11", keys::function(11), fn(11)},
                      DecodeCase{"F12", keys::function(12), fn(12)},
                      DecodeCase{"GreyF12", KeyPress{0xE0, 0x86}, fn(12)}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    RefusedKeys, DecodeKey,
    ::testing::Values(DecodeCase{"Up", keys::kUp, refused()},
                      DecodeCase{"Down", keys::kDown, refused()},
                      DecodeCase{"GreyDown", keys::grey(keys::kDown), refused()},
                      DecodeCase{"PgUp", keys::kPageUp, refused()},
                      DecodeCase{"PgDn", keys::kPageDown, refused()},
                      DecodeCase{"CtrlHome", keys::kCtrlHome, refused()},
                      DecodeCase{"CtrlPgUp", keys::kCtrlPageUp, refused()},
                      DecodeCase{"CtrlPgDn", keys::kCtrlPageDown, refused()},
                      DecodeCase{"ShiftTab", keys::kShiftTab, refused()},
                      DecodeCase{"CtrlPrtSc", keys::kCtrlPrintScreen, refused()},
                      DecodeCase{"Ctrl2", keys::kCtrl2, refused()},
                      DecodeCase{"CtrlG", keys::ctrl('G'), refused()},
                      DecodeCase{"CtrlL", keys::ctrl('L'), refused()},
                      DecodeCase{"CtrlCaret", KeyPress{0x1E, 0x07}, refused()},
                      DecodeCase{"CtrlUnderscore", KeyPress{0x1F, 0x0C}, refused()},
                      DecodeCase{"AltA", keys::alt('A'), refused()},
                      DecodeCase{"AltQ", keys::alt('Q'), refused()},
                      DecodeCase{"AltP", keys::alt('P'), refused()},
                      DecodeCase{"AltL", keys::alt('L'), refused()},
                      DecodeCase{"AltZ", keys::alt('Z'), refused()},
                      DecodeCase{"AltM", keys::alt('M'), refused()},
                      DecodeCase{"Alt1", keys::alt('1'), refused()},
                      DecodeCase{"Alt0", keys::alt('0'), refused()},
                      DecodeCase{"AltMinus", keys::alt('-'), refused()},
                      DecodeCase{"AltEquals", keys::alt('='), refused()},
                      DecodeCase{"ShiftF1", keys::shiftFunction(1), refused()},
                      DecodeCase{"CtrlF10", keys::ctrlFunction(10), refused()},
                      DecodeCase{"AltF10", keys::altFunction(10), refused()},
                      DecodeCase{"ShiftF11", keys::shiftFunction(11), refused()},
                      DecodeCase{"AltF12", keys::altFunction(12), refused()}),
    [](const auto& param) { return std::string(param.param.name); });

// Presses that give no event. A zero character code leaves the scan code to decide, and these scan
// codes have no meaning here; yet {0, 0} is the break key in the editing table. E0h and F0h
// without a scan code are dropped, while FEh and FFh without one are characters.
INSTANTIATE_TEST_SUITE_P(
    DroppedKeys, DecodeKey,
    ::testing::Values(DecodeCase{"AltBackspace", KeyPress{0, 0x0E}, kDropped},
                      DecodeCase{"AltEnter", KeyPress{0, 0x1C}, kDropped},
                      DecodeCase{"CenterKey", KeyPress{0, 0x4C}, kDropped},
                      DecodeCase{"AltEsc", KeyPress{0, 0x01}, kDropped},
                      DecodeCase{"GreyKeyWithoutScanCode", KeyPress{0xE0, 0}, kDropped},
                      DecodeCase{"F0WithoutScanCode", KeyPress{0xF0, 0}, kDropped},
                      DecodeCase{"UnknownGreyKey", KeyPress{0xE0, 0x99}, kDropped}),
    [](const auto& param) { return std::string(param.param.name); });

// Every key press gets an answer without fault, and a character code of
// 20h..FFh (but E0h, F0h, FDh) is always that character.
TEST(DecodeKeyAll, EveryCharacterCodeAndScanCode) {
  // Goes through 256 * 256 = 65536 presses. The counters are int because an eight-bit one would
  // wrap from 255 to 0 and never reach the limit.
  for (int c = 0; c < 256; ++c) {
    for (int s = 0; s < 256; ++s) {
      const auto e =
          decodeKey(KeyPress{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(s)});
      // In this range the scan code must make no difference, so each character code is tried with
      // all 256 of them. The three codes left out do not always stand for a character: E0h with
      // scan code 52h is Ins, for example.
      if (c >= 0x20 && c != 0xE0 && c != 0xF0 && c != 0xFD) {
        // ASSERT and not EXPECT, because the next lines read through e and an empty one must end
        // the test first.
        ASSERT_TRUE(e.has_value()) << c << " " << s;
        EXPECT_EQ(e->kind, Kind::character);
        EXPECT_EQ(e->character, c);
      }
      // Codes below 20h and the three exceptions may give any kind of answer or none, so e is
      // tested before it is read. For them only the range of the function number is checked.
      if (e && e->kind == Kind::functionKey) {
        EXPECT_GE(e->functionNumber, 1);
        // F12 is the highest key in the table, so a number outside 1 to 12 means a scan code was
        // turned into a function key wrongly.
        EXPECT_LE(e->functionNumber, 12);
      }
    }
  }
}

}  // namespace
}  // namespace vornellumbrik
