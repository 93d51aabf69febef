// The PC's text cell memory: a W-by-H grid of cells, each a code page 866
// glyph byte and an attribute byte, rows and columns counted from 1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vornellumbrik::platform {

// One character cell. The attribute holds the foreground colour in bits 0-3,
// the background colour in bits 4-6 and the blink bit in bit 7.
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The attribute bit that makes a cell blink.
inline constexpr std::uint8_t kBlinkBit = 0x80;

constexpr bool blinks(const Cell& cell) {
  return (cell.attribute & kBlinkBit) != 0;
}

// The cells of a text screen and the operations the video BIOS applies to
// them. Every operation keeps to the grid: what lies outside it is left
// alone, never wrapped onto the next row.
class CellGrid {
 public:
  // `columns` by `rows` blanks, light grey on black.
  CellGrid(int columns, int rows);

  // Blanks again, in a new size (a mode switch).
  void reset(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Requires 1 <= row <= rows() and 1 <= column <= columns().
  const Cell& at(int row, int column) const;
  std::span<const Cell> row(int row) const;
  // How many cells blink now.
  int blinkingCells() const { return blinking_; }

  // The glyphs, all in one attribute, into consecutive cells of `row` from
  // `column` on; the run stops at the right edge. Returns how many cells it
  // wrote.
  int writeRun(int row, int column, std::span<const std::uint8_t> glyphs, std::uint8_t attribute);
  // Rows top+1..bottom move up by one; row `bottom` becomes blanks in
  // `attribute`. Rows outside the band stay.
  void scrollUp(int top, int bottom, std::uint8_t attribute);
  // Rows top..bottom become blanks in `attribute`.
  void fill(int top, int bottom, std::uint8_t attribute);

 private:
  Cell& cell(int row, int column);
  void put(int row, int column, Cell value);
  // The band within the grid; false when none of it is.
  bool clip(int& top, int& bottom) const;

  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
  int blinking_ = 0;
};

}  // namespace vornellumbrik::platform
