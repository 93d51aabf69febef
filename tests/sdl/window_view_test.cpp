// The window's own surface on SDL's offscreen driver: it holds, pixel for
// pixel, the renderer's page magnified by the layout's whole numbers (the
// 40-column dots doubled) on black; and after any run of frames and blink
// turns, drawn cell by cell, it holds what one fresh drawing of the last
// frame would.
#include "platform/sdl/window_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sdl/support/offscreen_sdl.h"

namespace vornellumbrik::platform {
namespace {

// Builds frames by hand, gives them to a WindowView and reads the window's surface back pixel by
// pixel to compare it with a picture computed from renderTextPage. Each test opens the view first,
// because the other fixture helpers reach the window through it. show, blink and resize then
// change what the window holds, and expectShows judges the result against a layout the test writes
// out in numbers, so a wrong layout fails as surely as a wrong dot.
TextFrame frameOf(int columns, int rows) {
  TextFrame frame;
  frame.columns = columns;
  frame.rows = rows;
  // Two bytes a cell, the character and then its attribute: 80 by 25 takes 4000 bytes.
  frame.cells.resize(2 * static_cast<std::size_t>(columns * rows));
  for (std::size_t i = 0; i < frame.cells.size(); i += 2) {
    frame.cells[i] = ' ';
    frame.cells[i + 1] = 0x07;
  }
  return frame;
}

// Rows and columns count from 1: row 2, column 3 of an 80-column frame starts at byte 2 * (80 + 2)
// = 164. The caller keeps the text inside the frame.
void put(TextFrame& frame, int row, int column, const std::string& text, std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at =
        2 * (static_cast<std::size_t>((row - 1) * frame.columns + column - 1) + i);
    frame.cells[at] = static_cast<std::uint8_t>(text[i]);
    frame.cells[at + 1] = attribute;
  }
}

// Box lines (with their ninth dot), blinking text, every colour.
TextFrame sampleFrame(int columns = 80, int rows = 25) {
  TextFrame frame = frameOf(columns, rows);
  put(frame, 1, 1, "\xC9\xCD\xCD\xBB \xDB\xB0 220", 0x1E);
  put(frame, 2, 3, "blink", 0x8B);
  for (int colour = 0; colour < 16; ++colour) {
    // The mask keeps bit 7, the blink bit, clear, so these cells stand still: colour 1 gives 0xE0
    // & 0x70 | 1 = 0x61.
    put(frame, 3, 1 + 2 * colour, "#",
        static_cast<std::uint8_t>(colour | ((15 - colour) << 4 & 0x70)));
  }
  // The last two cells of the last row, so that an error at the far corner of the page shows.
  put(frame, rows, columns - 1, "\x10\x11", 0x4F);
  frame.cursor = {.visible = true, .shape = CursorShape::normal, .row = 2, .column = 9};
  return frame;
}

class ViewTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this function; callers wrap it in ASSERT_NO_FATAL_FAILURE so that
  // they don't go on with a null view_.
  void open(TextMode mode = {80, 25}) {
    OpenResult<WindowView> view = WindowView::open("view test", mode);
    ASSERT_TRUE(view) << view.refusal();
    view_ = std::move(view).take();
  }
  SDL_Window* window() const { return SDL_GetWindowFromID(view_->id()); }
  // No event loop runs in these tests, so the redraw after a change of size is asked for directly.
  void resize(int width, int height) {
    SDL_SetWindowSize(window(), width, height);
    view_->redrawAll();
  }

  // How many pixels of the window's surface differ from the renderer's page
  // at this layout, black around it; the first one in `first`.
  int differences(const TextFrame& frame, BlinkPhase phase, const WindowLayout& layout,
                  std::string& first) const {
    const TextPage page = frame.page();
    const std::vector<std::uint32_t> dots = renderTextPage(page, phase, frame.cursor);
    // Fetched anew for each comparison, since SDL invalidates a window's surface when the window
    // is resized.
    SDL_Surface* surface = SDL_GetWindowSurface(window());
    int count = 0;
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        // Division maps the window's pixel back to the page's dot: with left 30 and dotWidth 2, x
        // 30 and 31 both give dot 0. It rounds towards zero, so x 29 gives 0 as well, and only the
        // test against layout.left puts that pixel outside.
        const int dx = (x - layout.left) / layout.dotWidth;
        const int dy = (y - layout.top) / layout.scale;
        const bool inside = x >= layout.left && y >= layout.top && dx < page.pixelWidth() &&
                            dy < page.pixelHeight();
        const std::uint32_t want =
            inside ? dots[static_cast<std::size_t>(dy * page.pixelWidth() + dx)] & 0xFFFFFF : 0;
        const auto* p = static_cast<const std::uint8_t*>(surface->pixels) +
                        static_cast<std::ptrdiff_t>(y) * surface->pitch +
                        static_cast<std::ptrdiff_t>(x) * surface->format->BytesPerPixel;
        // Zeroed first, because a pixel may take fewer than four bytes and memcpy fills only
        // those.
        std::uint32_t raw = 0;
        std::memcpy(&raw, p, surface->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(raw, surface->format, &r, &g, &b);
        const std::uint32_t got = std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
        // The count goes up only on a difference, and its old value is 0 just once, so `first`
        // keeps the earliest one in row order.
        if (got != want && count++ == 0) {
          first = "x " + std::to_string(x) + " y " + std::to_string(y);
        }
      }
    }
    return count;
  }
  void expectShows(const TextFrame& frame, BlinkPhase phase, const WindowLayout& layout) const {
    std::string first;
    EXPECT_EQ(differences(frame, phase, layout, first), 0) << "first at " << first;
  }

  // Declared before view_ so that it is destroyed after it: the window must go while SDL is still
  // up.
  test::OffscreenSdl sdl_;
  std::unique_ptr<WindowView> view_;
};

TEST_F(ViewTest, ShowsThePageDotForDotAtOne) {
  ASSERT_NO_FATAL_FAILURE(open());
  int width = 0, height = 0;
  SDL_GetWindowSize(window(), &width, &height);
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 400);
  // Nothing has been shown yet: a newly opened view must already hold a blank page.
  expectShows(frameOf(80, 25), {}, {1, 1, 0, 0, 720, 400});
  view_->show(sampleFrame(), {});
  expectShows(sampleFrame(), {}, {1, 1, 0, 0, 720, 400});
}

TEST_F(ViewTest, MagnifiesByWholeNumbersAndCentres) {
  ASSERT_NO_FATAL_FAILURE(open());
  view_->show(sampleFrame(), {});
  resize(1440, 800);
  expectShows(sampleFrame(), {}, {2, 2, 0, 0, 1440, 800});
  resize(1500, 900);
  // 1500 / 720 and 900 / 400 both round down to 2; the 60 and 100 pixels left over are halved into
  // margins of 30 and 50.
  expectShows(sampleFrame(), {}, {2, 2, 30, 50, 1440, 800});
}

TEST_F(ViewTest, DoublesTheDotsAcrossAt40Columns) {
  ASSERT_NO_FATAL_FAILURE(open({40, 25}));
  int width = 0, height = 0;
  SDL_GetWindowSize(window(), &width, &height);
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 400);
  view_->show(sampleFrame(40, 25), {});
  expectShows(sampleFrame(40, 25), {}, {1, 2, 0, 0, 720, 400});
}

TEST_F(ViewTest, AFrameInAnotherModeSizesTheWindowToIt) {
  ASSERT_NO_FATAL_FAILURE(open());
  view_->show(sampleFrame(80, 50), {});
  int width = 0, height = 0;
  SDL_GetWindowSize(window(), &width, &height);
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 800);
  view_->redrawAll();
  expectShows(sampleFrame(80, 50), {}, {1, 1, 0, 0, 720, 800});
}

TEST_F(ViewTest, CellByCellChangesEndAsAFreshDrawingWould) {
  ASSERT_NO_FATAL_FAILURE(open());
  resize(1440, 800);
  TextFrame frame = sampleFrame();
  // The view gets a copy, as the test goes on editing its own frame and compares with it at the
  // end.
  view_->show(TextFrame(frame), {});
  // The blink turns: the text off, then the cursor.
  view_->blink({.textShown = false, .cursorShown = true});
  view_->blink({.textShown = false, .cursorShown = false});
  // Typed on, the cursor moved and in insert mode, a row blanked.
  put(frame, 2, 9, "12", 0x0E);
  // The new text covers column 9, where the cursor stood, so the old cursor must leave nothing
  // behind.
  frame.cursor = {.visible = true, .shape = CursorShape::insert, .row = 2, .column = 11};
  put(frame, 1, 1, "           ", 0x07);
  // Shown while text and cursor are both hidden: the turns that follow must bring back the new
  // frame's cells, not the earlier ones.
  view_->show(TextFrame(frame), {.textShown = false, .cursorShown = false});
  view_->blink({.textShown = false, .cursorShown = true});
  expectShows(frame, {.textShown = false, .cursorShown = true}, {2, 2, 0, 0, 1440, 800});
  view_->blink({.textShown = true, .cursorShown = false});
  expectShows(frame, {.textShown = true, .cursorShown = false}, {2, 2, 0, 0, 1440, 800});
}

TEST_F(ViewTest, BlinksOnlyWithAVisibleCursorOrABlinkingCell) {
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_FALSE(view_->blinks());
  TextFrame frame = frameOf(80, 25);
  view_->show(TextFrame(frame), {});
  EXPECT_FALSE(view_->blinks());
  frame.cursor.visible = true;
  view_->show(TextFrame(frame), {});
  EXPECT_TRUE(view_->blinks());
  frame.cursor.visible = false;
  // Bit 7 of 0x8A makes the cell blink. With the cursor hidden again it is the only cause left,
  // and it sits in the last cell, so a search that stops short misses it.
  put(frame, 25, 80, "*", 0x8A);
  view_->show(TextFrame(frame), {});
  EXPECT_TRUE(view_->blinks());
}

}  // namespace
}  // namespace vornellumbrik::platform
