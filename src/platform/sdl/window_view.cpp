// The window's drawing: the page in dots, the cells that changed, and their
// magnified copies on the window's surface.
#include "platform/sdl/window_view.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace vornellumbrik::platform {
namespace {

// How a cell looks in a phase: its glyph and attribute, whether the blink
// hides it, and where the cursor covers it (the cursor's first scan line,
// or none).
std::uint32_t lookOf(std::uint8_t glyph, std::uint8_t attribute, bool hidden, int cursorFrom) {
  // Glyph in bits 0 to 7, attribute in 8 to 15, hidden in bit 16, cursorFrom from bit 17 up. The
  // fields never overlap, so two looks are equal only when all four parts are: glyph 0x41,
  // attribute 0x07, not hidden, cursorFrom 2 gives 0x40741.
  return std::uint32_t{glyph} | std::uint32_t{attribute} << 8 | std::uint32_t{hidden} << 16 |
         static_cast<std::uint32_t>(cursorFrom) << 17;
}

// Gives a new view a full page of cells, so that draw can run before the first call of show. Each
// cell is two bytes, glyph then attribute, row by row.
TextFrame blankFrame(TextMode mode) {
  TextFrame frame;
  frame.columns = mode.columns;
  frame.rows = mode.rows;
  frame.cells.resize(2 * static_cast<std::size_t>(mode.columns * mode.rows));
  for (std::size_t i = 0; i < frame.cells.size(); i += 2) {
    frame.cells[i] = ' ';
    frame.cells[i + 1] = 0x07;
  }
  return frame;
}

bool anyBlinking(const TextFrame& frame) {
  // Starts at 1 and steps by 2 to read attributes only; a glyph byte may have the same bit set.
  for (std::size_t i = 1; i < frame.cells.size(); i += 2) {
    if ((frame.cells[i] & kBlinkBit) != 0) return true;
  }
  return false;
}

}  // namespace

OpenResult<WindowView> WindowView::open(const std::string& title, TextMode mode) {
  // The window's surface in the window system's own shared memory, not a
  // texture of a GPU renderer that SDL would otherwise set up behind it: a
  // text screen needs no GPU, and the GL libraries alone would take ten
  // times the memory of the whole program and much of its start.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const TextPage page{mode.columns, mode.rows, {}};
  const bool doubled = mode.columns == 40;
  // Starts as the page's own size because the next call's result is not checked. If it fails and
  // leaves this as it is, nine tenths of the page holds no whole page, and openingScale falls back
  // to 1.
  SDL_Rect desktop{0, 0, page.pixelWidth(), page.pixelHeight()};
  SDL_GetDisplayUsableBounds(0, &desktop);
  const int scale =
      openingScale(desktop.w, desktop.h, page.pixelWidth(), page.pixelHeight(), doubled);
  const int across = doubled ? 2 : 1;
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       page.pixelWidth() * across * scale, page.pixelHeight() * scale,
                       SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    return OpenResult<WindowView>::refused(std::string("cannot open the window: ") +
                                           SDL_GetError());
  }
  // The page at scale 1. In a smaller window layOut still keeps scale 1, and drawSpan cuts what
  // passes the edges.
  SDL_SetWindowMinimumSize(window, page.pixelWidth() * across, page.pixelHeight());
  // From here the view owns the window, and its destructor destroys it.
  std::unique_ptr<WindowView> view(new WindowView(window, mode));
  view->draw(true);
  return OpenResult<WindowView>(std::move(view));
}

WindowView::WindowView(SDL_Window* window, TextMode mode)
    : window_(window), frame_(blankFrame(mode)) {}

WindowView::~WindowView() {
  SDL_DestroyWindow(window_);
}

void WindowView::show(TextFrame&& frame, BlinkPhase phase) {
  // Compared before the move below replaces the old frame.
  const bool newMode = frame.columns != frame_.columns || frame.rows != frame_.rows;
  frame_ = std::move(frame);
  phase_ = phase;
  blinks_ = frame_.cursor.visible || anyBlinking(frame_);
  // A full-screen window keeps its size; draw then only lays the new page out afresh inside it.
  if (newMode && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
    const TextPage page = frame_.page();
    const int across = frame_.columns == 40 ? 2 : 1;
    SDL_SetWindowMinimumSize(window_, page.pixelWidth() * across, page.pixelHeight());
    // layout_ still holds the scale of the last draw, which is what carries the magnification
    // over. Going from 80 to 40 columns keeps the width, as 40 * 2 equals 80 * 1.
    SDL_SetWindowSize(window_, page.pixelWidth() * across * layout_.scale,
                      page.pixelHeight() * layout_.scale);
  }
  draw(newMode);
}

void WindowView::blink(BlinkPhase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  draw(false);
}

// Comparing looks would find nothing to do here, since shown_ still matches the frame although the
// window's pixels may be gone.
void WindowView::redrawAll() {
  draw(true);
}

void WindowView::toggleFullScreen() {
  // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test also recognises the mode set
  // below.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

std::vector<std::uint32_t> WindowView::cellLooks() const {
  std::vector<std::uint32_t> looks(static_cast<std::size_t>(frame_.columns * frame_.rows));
  const TextCursor& cursor = frame_.cursor;
  const bool cursorDrawn = cursor.visible && phase_.cursorShown;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const std::uint8_t attribute = frame_.cells[2 * i + 1];
    // The cursor counts from 1, the cells from 0: at 80 columns, i = 81 is row 2, column 2.
    const int row = static_cast<int>(i) / frame_.columns + 1;
    const int column = static_cast<int>(i) % frame_.columns + 1;
    const bool hidden = (attribute & kBlinkBit) != 0 && !phase_.textShown;
    // 1 for insert, 2 for normal and 0 for no cursor, so a change of shape alone also makes the
    // cell differ.
    const int cursorFrom = cursorDrawn && cursor.row == row && cursor.column == column
                               ? (cursor.shape == CursorShape::insert ? 1 : 2)
                               : 0;
    looks[i] = lookOf(frame_.cells[2 * i], attribute, hidden, cursorFrom);
  }
  return looks;
}

void WindowView::draw(bool everything) {
  // Fetched anew for each draw, as SDL invalidates the surface when the window is resized. Without
  // one, shown_ stays as it was, and cells not yet painted still differ next time.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const TextPage page = frame_.page();
  const WindowLayout layout =
      layOut(surface->w, surface->h, page.pixelWidth(), page.pixelHeight(), frame_.columns == 40);
  std::vector<std::uint32_t> looks = cellLooks();
  // The size test also covers the first draw, when shown_ is empty, and keeps shown_[at] below
  // within range.
  if (layout != layout_ || looks.size() != shown_.size()) everything = true;
  if (everything) {
    layout_ = layout;
    // Clears the margins too, which no span covers.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  dots_.resize(static_cast<std::size_t>(page.pixelWidth() * page.pixelHeight()));
  // The whole page is rendered each time; the comparison below saves only the copying and the
  // update.
  renderTextPage(page, phase_, frame_.cursor, {dots_, page.pixelWidth()});

  std::vector<SDL_Rect> changed;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (int row = 0; row < frame_.rows; ++row) {
    // An empty span. Changes in columns 3 and 70 widen it to 3..70, unchanged cells between
    // included, so a row yields at most one rectangle.
    int first = frame_.columns;
    int last = -1;
    for (int column = 0; column < frame_.columns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row * frame_.columns + column);
      if (everything || looks[at] != shown_[at]) {
        first = std::min(first, column);
        last = column;
      }
    }
    if (last < 0) continue;
    if (const std::optional<SDL_Rect> rect = drawSpan(surface, row, first, last)) {
      changed.push_back(*rect);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  shown_ = std::move(looks);
  if (everything) {
    // The rectangles in changed leave out the margins, which were cleared as well.
    SDL_UpdateWindowSurface(window_);
  } else if (!changed.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, changed.data(), static_cast<int>(changed.size()));
  }
}

// Cells first..last of one row (counted from 0), magnified onto the surface
// and cut to its edges; the part of the surface they cover, if any.
std::optional<SDL_Rect> WindowView::drawSpan(SDL_Surface* surface, int row, int first, int last) {
  const int pageWidth = frame_.page().pixelWidth();
  const int x = layout_.left + first * kCellWidth * layout_.dotWidth;
  const int y = layout_.top + row * kCellHeight * layout_.scale;
  // Only the right and bottom edges need cutting, because layOut never gives a negative left or
  // top.
  const int width = std::min((last - first + 1) * kCellWidth * layout_.dotWidth, surface->w - x);
  const int height = std::min(kCellHeight * layout_.scale, surface->h - y);
  if (width <= 0 || height <= 0) return std::nullopt;
  scaled_.resize(static_cast<std::size_t>(width * height));
  for (int line = 0; line < height; ++line) {
    const std::uint32_t* dots =
        dots_.data() +
        static_cast<std::ptrdiff_t>(row * kCellHeight + line / layout_.scale) * pageWidth +
        first * kCellWidth;
    std::uint32_t* out = scaled_.data() + static_cast<std::ptrdiff_t>(line) * width;
    for (int px = 0; px < width; ++px) out[px] = dots[px / layout_.dotWidth];
  }
  // pitch is in bytes and may exceed the visible width, so rows are stepped by it.
  auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(y) * surface->pitch +
                 static_cast<std::ptrdiff_t>(x) * surface->format->BytesPerPixel;
  // The dots are 32-bit ARGB, hence width * 4 as the source pitch; the surface may have another
  // pixel format.
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, scaled_.data(), width * 4,
                    surface->format->format, target, surface->pitch);
  return SDL_Rect{x, y, width, height};
}

}  // namespace vornellumbrik::platform
