// The display as the console sees it: a W-by-H screen of cells, each a code page
// 866 glyph byte and an attribute byte, with a cursor. Rows and columns count
// from 1. Implemented once, by the cell screen (pc/cell_screen.h), which
// keeps the cells and states the range contracts; each display paints it.
#pragma once

#include <cstdint>
#include <span>

namespace vornellumbrik::platform {

// The shape of the visible cursor. `normal` is an underline, `insert` the lower
// half of the cell.
enum class CursorShape : std::uint8_t { normal, insert };

// What setCursorShape can ask for.
enum class CursorSetting : std::uint8_t {
  hidden,
  normal,
  insert,
  atStart,  // the shape the display had when the program started
};

struct ScreenInfo {
  bool textMode = true;
  bool monochrome = false;
  // False when the display's size is not the program's to change (a terminal
  // window): setTextMode then only blanks it, and the console adopts a row
  // count below 25 as it is.
  bool switchable = true;
  std::uint8_t columns = 80;
  std::uint8_t rows = 25;
  std::uint8_t cursorRow = 1;     // 1..rows
  std::uint8_t cursorColumn = 1;  // 1..columns
};

class TextScreen {
 public:
  virtual ~TextScreen() = default;

  virtual ScreenInfo screenInfo() = 0;
  // Switches to a text mode of the given size; this blanks the screen (light
  // grey on black) and puts the cursor at (1, 1).
  virtual void setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) = 0;
  // Puts the glyphs, all with one attribute, into consecutive cells of one row
  // from `column` on, without moving the cursor. A run that passes the right
  // edge is cut there.
  virtual void writeCells(std::uint8_t row, std::uint8_t column,
                          std::span<const std::uint8_t> glyphs, std::uint8_t attribute) = 0;
  virtual void moveCursor(std::uint8_t row, std::uint8_t column) = 0;
  virtual void setCursorShape(CursorSetting setting) = 0;
  // Moves rows top+1..bottom up by one; row `bottom` becomes blanks in `attribute`.
  virtual void scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) = 0;
  virtual void fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) = 0;
  virtual void loadStandardPalette() = 0;
  virtual void beep() = 0;
  // Hands everything gathered so far to the device. Called before the program
  // blocks; a display without buffering does nothing.
  virtual void flush() = 0;
};

}  // namespace vornellumbrik::platform
