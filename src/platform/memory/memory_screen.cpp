// The in-memory screen: the cells read back, and counts of what was done.
#include "platform/memory/memory_screen.h"

#include <cassert>

namespace vornellumbrik::platform {

std::string MemoryScreen::rowText(int row) const {
  std::string text;
  // Glyph bytes are copied raw, without character set conversion, so a test compares them with
  // bytes of the screen's own code page.
  for (const Cell& c : cells().row(row)) text += static_cast<char>(c.glyph);
  return text;
}

void MemoryScreen::preset(int row, int column, std::string_view glyphs, std::uint8_t attribute) {
  // Columns count from 1, hence the minus one: three glyphs at column 78 end at 80 and just fit an
  // 80-column row.
  assert(column + static_cast<int>(glyphs.size()) - 1 <= columns());
  writeCells(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column),
             {reinterpret_cast<const std::uint8_t*>(glyphs.data()), glyphs.size()}, attribute);
}

void MemoryScreen::cellsChanged(const CellChange& change) {
  if (change.kind == CellChange::Kind::written) ++cellWrites_;
  if (change.kind == CellChange::Kind::modeSet) ++modeSwitches_;
}

}  // namespace vornellumbrik::platform
