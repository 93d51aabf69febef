// The cell screen in memory, for the tests: what a test reads back after the
// console drew, and counts of what reached the display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/cell_screen.h"

namespace vornellumbrik::platform {

class MemoryScreen final : public CellScreen {
 public:
  explicit MemoryScreen(ScreenInfo info = {}) : CellScreen(info) {}

  const Cell& cell(int row, int column) const { return cells().at(row, column); }
  // The glyph bytes of a row (1-based), trailing blanks kept.
  std::string rowText(int row) const;
  int beeps() const { return beeps_; }
  int paletteLoads() const { return paletteLoads_; }
  int modeSwitches() const { return modeSwitches_; }
  // How many runs of cells were written, each a writeCells (presets too).
  int cellWrites() const { return cellWrites_; }
  // Puts glyphs straight into cells, as a display that already shows
  // something. The run must fit its row.
  void preset(int row, int column, std::string_view glyphs, std::uint8_t attribute = 0x07);

 private:
  void cellsChanged(const CellChange& change) override;
  void soundBell() override { ++beeps_; }
  void loadPalette() override { ++paletteLoads_; }

  int beeps_ = 0;
  int paletteLoads_ = 0;
  int modeSwitches_ = 0;
  int cellWrites_ = 0;
};

}  // namespace vornellumbrik::platform
