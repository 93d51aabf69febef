// The acceptance of an entry: one decimal or radix number with an optional
// type suffix and blanks around it; the value, or which message it gets.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

#include "console_support.h"
#include "numeric/bit_cast.h"
#include "support/case_names.h"

namespace vornellumbrik::test {
namespace {

namespace keys = platform::keys;

// Queues the whole entry and its Enter before anything reads them, so a test can stack several
// lines and then make one call that takes as many as it needs. The cast keeps a char above 0x7F
// from reaching the key as a negative number.
void typeLine(ConsoleRig& rig, std::string_view text) {
  for (char c : text) rig.keyboard().pressKey(keys::character(static_cast<std::uint8_t>(c)));
  rig.keyboard().pressKey(keys::kEnter);
}

// The acceptance of one entry: the value, or which message it gets.
enum class Outcome : std::uint8_t { value, redo, overflow, typeMismatch };

// The value counts only for Outcome::value. The other outcomes never look at it, so their table
// rows leave it at 0.
struct AcceptCase {
  const char* entry;
  Outcome outcome;
  float value = 0.0F;
};

class Acceptance : public ::testing::TestWithParam<AcceptCase> {};

// Types the entry under test and a spare line "7", then asks once. An accepted entry is returned
// at once and the 7 stays unread. A refused one makes inputNumber ask again and take the 7, so a
// result of 7 shows both that the entry was refused and that the question was repeated. No table
// entry may itself have the value 7, or the two could not be told apart.
TEST_P(Acceptance, GivesTheValueOrTheMessage) {
  const AcceptCase& c = GetParam();
  ConsoleRig rig;
  // The messages are looked for on fixed rows, 3 and 4, so each case has to start from a cleared
  // screen.
  rig.console().clearScreen();
  typeLine(rig, c.entry);
  typeLine(rig, "7");
  const float v = rig.lineInput().inputNumber("? ", false);
  switch (c.outcome) {
    // Compared by bits, not with ==, because -0 equals 0 as a float. The entry "-0" must give
    // plain 0, and 1e-40, below the normal float range, must match exactly and not be flushed to
    // 0.
    case Outcome::value:
      EXPECT_EQ(vornellumbrik::bitCast<std::uint32_t>(v),
                vornellumbrik::bitCast<std::uint32_t>(c.value))
          << v << " for " << c.entry;
      // An empty row 3 means that no message was written.
      EXPECT_EQ(rig.row(3), "");
      break;
    case Outcome::redo:
      EXPECT_EQ(v, 7.0F);
      EXPECT_EQ(rig.row(3), "Redo from start");
      break;
    // Overflow is announced on a line of its own before the usual request. It wins over trailing
    // rubbish: "1e40x" belongs here, while "12abc" only gets the redo.
    case Outcome::overflow:
      EXPECT_EQ(v, 7.0F);
      EXPECT_EQ(rig.row(3), "Overflow");
      EXPECT_EQ(rig.row(4), "Redo from start");
      break;
    case Outcome::typeMismatch:
      EXPECT_EQ(v, 7.0F);
      EXPECT_EQ(rig.row(3), "Type mismatch");
      EXPECT_EQ(rig.row(4), "Redo from start");
      break;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Decimal, Acceptance,
    ::testing::Values(AcceptCase{"12", Outcome::value, 12.0F},
                      AcceptCase{"-3", Outcome::value, -3.0F},
                      AcceptCase{"1000", Outcome::value, 1000.0F},
                      AcceptCase{"1e3", Outcome::value, 1000.0F},
                      AcceptCase{"1E3", Outcome::value, 1000.0F},
                      AcceptCase{"1d3", Outcome::value, 1000.0F},
                      AcceptCase{"   12   ", Outcome::value, 12.0F},
                      AcceptCase{"1 000", Outcome::value, 1000.0F},
                      AcceptCase{"- 5", Outcome::value, -5.0F},
                      AcceptCase{".", Outcome::value, 0.0F},
                      AcceptCase{"-", Outcome::value, 0.0F},
                      AcceptCase{"+", Outcome::value, 0.0F},
                      AcceptCase{"E5", Outcome::value, 0.0F},
                      AcceptCase{"1E", Outcome::value, 1.0F},
                      AcceptCase{"1E+", Outcome::value, 1.0F},
                      AcceptCase{"-0", Outcome::value, 0.0F},
                      AcceptCase{"0.1", Outcome::value, 0.1F},
                      AcceptCase{"1e-50", Outcome::value, 0.0F},
                      AcceptCase{"1e-40", Outcome::value, 1e-40F},
                      AcceptCase{"1234567890123456789", Outcome::value, 1234567890123456789.0F},
                      AcceptCase{"1234567890123456780", Outcome::value, 1234567890123456789.0F},
                      AcceptCase{"3.4028235E+38", Outcome::value, FLT_MAX},
                      AcceptCase{"abc", Outcome::redo},
                      AcceptCase{"1,2", Outcome::redo},
                      AcceptCase{"1.2.3", Outcome::redo},
                      AcceptCase{"12abc", Outcome::redo},
                      AcceptCase{"1 2 x", Outcome::redo},
                      AcceptCase{"1e40", Outcome::overflow},
                      AcceptCase{"-1e40", Outcome::overflow},
                      AcceptCase{"1e400", Outcome::overflow},
                      AcceptCase{"3.4028236E+38", Outcome::overflow},
                      AcceptCase{"1e40x", Outcome::overflow}),
    [](const auto& c) { return textCaseName(c.param.entry); });

// The suffix decides what fits. 40000 is too large for % but not for &, and 1.5 fits neither. With
// % even "5E0" is refused although its value is 5, and "1e40%" is a type mismatch, not an
// overflow. A second suffix is a stray character, so "12%%" is a redo.
INSTANTIATE_TEST_SUITE_P(
    TypeSuffixes, Acceptance,
    ::testing::Values(AcceptCase{"12!", Outcome::value, 12.0F},
                      AcceptCase{"12#", Outcome::value, 12.0F},
                      AcceptCase{"12%", Outcome::value, 12.0F},
                      AcceptCase{"40000&", Outcome::value, 40000.0F},
                      AcceptCase{"12   %", Outcome::value, 12.0F},
                      AcceptCase{"12% ", Outcome::value, 12.0F},
                      AcceptCase{"12%%", Outcome::redo},
                      AcceptCase{"1.5%", Outcome::typeMismatch},
                      AcceptCase{"40000%", Outcome::typeMismatch},
                      AcceptCase{"1.5&", Outcome::typeMismatch},
                      AcceptCase{"%", Outcome::typeMismatch},
                      AcceptCase{"5E0%", Outcome::typeMismatch},
                      AcceptCase{"1e40%", Outcome::typeMismatch},
                      AcceptCase{"1e40!", Outcome::overflow}),
    [](const auto& c) { return textCaseName(c.param.entry); });

// Up to four hex digits are read as a signed 16-bit number: FFFF is 65535 - 65536 = -1, and 8000
// is -32768. The suffix & keeps FFFF at 65535. 10000 needs more bits and stays 65536, and FFFFFFFF
// wraps to -1 in 32 bits. Without a letter the digits are octal: 17 is 8 + 7 = 15. Blanks may come
// before the &, but not after the H, unlike the blank inside "1 000".
INSTANTIATE_TEST_SUITE_P(
    Radix, Acceptance,
    ::testing::Values(AcceptCase{"&H1F", Outcome::value, 31.0F},
                      AcceptCase{"&h1f", Outcome::value, 31.0F},
                      AcceptCase{"&HFFFF", Outcome::value, -1.0F},
                      AcceptCase{"&HFFFF&", Outcome::value, 65535.0F},
                      AcceptCase{"&H8000", Outcome::value, -32768.0F},
                      AcceptCase{"&H10000", Outcome::value, 65536.0F},
                      AcceptCase{"&HFFFFFFFF", Outcome::value, -1.0F},
                      AcceptCase{"&HFFFFFFFF&", Outcome::typeMismatch},
                      AcceptCase{"&17", Outcome::value, 15.0F},
                      AcceptCase{"&O17", Outcome::value, 15.0F},
                      AcceptCase{"&H", Outcome::value, 0.0F},
                      AcceptCase{"&H 1F", Outcome::redo},
                      AcceptCase{"  &H10", Outcome::value, 16.0F},  // every blank before it
                      AcceptCase{"\t \t&O17", Outcome::value, 15.0F},
                      AcceptCase{"&H1F%", Outcome::value, 31.0F}),
    [](const auto& c) { return textCaseName(c.param.entry); });
// clang-format on

}  // namespace
}  // namespace vornellumbrik::test
