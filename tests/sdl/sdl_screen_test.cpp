// The window's text screen: the cell operations and the cursor reach the
// window as frames, one a flush and none when nothing changed; a mode switch
// blanks the screen in the new size; the bell waits for nothing to be shown.
#include "platform/sdl/sdl_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornellumbrik::platform {
namespace {

// Test steps act on screen_, and flushed() asks it to flush and then takes the result out of
// mailbox_, so an empty mailbox shows that the flush published nothing. Taking the frame each time
// keeps a later flush from being judged by an earlier one. published_ counts the screen's publish
// callbacks, and events_ notes that count at each bell, which is how the order of picture and
// sound is checked.
class ScreenTest : public ::testing::Test {
 protected:
  // The frame a flush hands over, or nothing.
  std::optional<TextFrame> flushed() {
    screen_.flush();
    TextFrame frame;
    if (!mailbox_.take(frame)) return std::nullopt;
    return frame;
  }
  static std::string rowText(const TextFrame& f, int row) {
    std::string text;
    for (int c = 0; c < f.columns; ++c) {
      // A cell is two bytes, glyph first, and cells run row by row. Rows count from 1 and c from
      // 0, so row 3, c 4 on 80 columns is cell 164 and its glyph is byte 328.
      text += static_cast<char>(f.cells[2 * static_cast<std::size_t>((row - 1) * f.columns + c)]);
    }
    // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the result is the
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static int attributeAt(const TextFrame& f, int row, int column) {
    // Here the column counts from 1 too. On a 40 x 50 screen row 50, column 40 is cell 1999, with
    // its attribute in byte 3999, the last of 4000.
    return f.cells[2 * static_cast<std::size_t>((row - 1) * f.columns + column - 1) + 1];
  }
  void write(int row, int column, const std::string& text, std::uint8_t attribute) {
    const std::vector<std::uint8_t> glyphs(text.begin(), text.end());
    screen_.writeCells(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column), glyphs,
                       attribute);
  }

  FrameMailbox mailbox_;
  int published_ = 0;
  std::vector<std::string> events_;
  // Declared last because it is built with the mailbox and with callbacks that use the counters
  // above; it is also destroyed before them.
  SdlScreen screen_{{80, 25},
                    mailbox_,
                    [this] { ++published_; },
                    [this] { events_.push_back("bell after " + std::to_string(published_)); }};
};

TEST_F(ScreenTest, IsFoundInItsModeAndSwitchable) {
  const ScreenInfo info = screen_.screenInfo();
  EXPECT_TRUE(info.textMode);
  EXPECT_TRUE(info.switchable);
  EXPECT_FALSE(info.monochrome);
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.rows, 25);
  EXPECT_EQ(info.cursorRow, 1);
  EXPECT_EQ(info.cursorColumn, 1);
}

TEST_F(ScreenTest, ChangesReachTheWindowAtAFlushAndOnlyThen) {
  const std::optional<TextFrame> first = flushed();
  ASSERT_TRUE(first) << "the first flush shows the screen";
  EXPECT_EQ(first->columns, 80);
  EXPECT_EQ(first->cells.size(), 2U * 80 * 25);
  EXPECT_FALSE(flushed()) << "nothing changed";

  write(3, 5, "220", 0x1E);
  write(3, 79, "abc", 0x0F);  // cut at the right edge
  TextFrame frame;
  EXPECT_FALSE(mailbox_.take(frame)) << "not before the flush";
  std::optional<TextFrame> f = flushed();
  ASSERT_TRUE(f);
  // "220" fills columns 5 to 7. Of "abc" only "ab" fits, in columns 79 and 80, and the "c" must
  // not run on into row 4.
  EXPECT_EQ(rowText(*f, 3),
            "    220                                                                       ab");
  EXPECT_EQ(attributeAt(*f, 3, 5), 0x1E);
  // One for the first flush and one for the two writes together; the flush in between, with
  // nothing changed, adds none.
  EXPECT_EQ(published_, 2);

  // Row 3 moves up to row 2, and row 24, freed at the bottom of the range, is filled with the
  // attribute given.
  screen_.scrollRowsUp(2, 24, 0x47);
  f = flushed();
  ASSERT_TRUE(f);
  EXPECT_EQ(rowText(*f, 2).substr(0, 7), "    220");
  EXPECT_EQ(attributeAt(*f, 24, 1), 0x47);
  screen_.fillRows(1, 25, 0x07);
  f = flushed();
  ASSERT_TRUE(f);
  EXPECT_EQ(rowText(*f, 2), "");
}

TEST_F(ScreenTest, TheCursorGoesWithTheFrame) {
  flushed();
  screen_.setCursorShape(CursorSetting::hidden);
  screen_.moveCursor(4, 7);
  std::optional<TextFrame> f = flushed();
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->cursor.visible);
  EXPECT_EQ(f->cursor.row, 4);
  EXPECT_EQ(f->cursor.column, 7);
  // What counts is whether the cursor's state differs from the one last shown, not that moveCursor
  // was called.
  screen_.moveCursor(4, 7);
  EXPECT_FALSE(flushed()) << "the same place is no change";

  struct Case {
    CursorSetting setting;
    bool visible;
    CursorShape shape;
  };
  // The cursor is hidden when the loop starts, and each setting looks different from the one
  // before it, since an unchanged cursor would give no frame and fail the ASSERT. An insert stands
  // between normal and atStart because those two look the same.
  for (const Case& c : {Case{CursorSetting::insert, true, CursorShape::insert},
                        Case{CursorSetting::hidden, false, CursorShape::insert},
                        Case{CursorSetting::normal, true, CursorShape::normal},
                        Case{CursorSetting::insert, true, CursorShape::insert},
                        Case{CursorSetting::atStart, true, CursorShape::normal}}) {
    screen_.setCursorShape(c.setting);
    f = flushed();
    ASSERT_TRUE(f) << static_cast<int>(c.setting);
    EXPECT_EQ(f->cursor.visible, c.visible) << static_cast<int>(c.setting);
    if (c.visible) {
      EXPECT_EQ(f->cursor.shape, c.shape) << static_cast<int>(c.setting);
    }
  }
}

TEST_F(ScreenTest, AModeSwitchBlanksTheScreenInTheNewSize) {
  // Neither the text nor the cursor move is flushed before the switch, so the next frame would
  // betray whatever the switch failed to clear.
  write(1, 1, "x", 0x1F);
  screen_.moveCursor(10, 10);
  screen_.setTextMode(40, 50, false);
  const ScreenInfo info = screen_.screenInfo();
  EXPECT_EQ(info.columns, 40);
  EXPECT_EQ(info.rows, 50);
  const std::optional<TextFrame> f = flushed();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->columns, 40);
  EXPECT_EQ(f->rows, 50);
  EXPECT_EQ(f->cells.size(), 2U * 40 * 50);
  EXPECT_EQ(rowText(*f, 1), "");
  EXPECT_EQ(attributeAt(*f, 50, 40), 0x07);
  EXPECT_EQ(f->cursor.row, 1);
  EXPECT_EQ(f->cursor.column, 1);
}

TEST_F(ScreenTest, TheBellSoundsWithTheScreenShown) {
  flushed();
  write(2, 1, "?", 0x07);
  screen_.beep();
  // The first flush is publication 1. The test does not flush the "?" itself, so beep() has to
  // publish it as number 2 before it rings; a bell rung first would read "bell after 1".
  EXPECT_EQ(events_, std::vector<std::string>{"bell after 2"});
}

}  // namespace
}  // namespace vornellumbrik::platform
