// A cell screen in memory: what a test reads back after the console drew.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/cell_grid.h"
#include "platform/text_screen.h"

namespace vornellumbrik::platform {

class MemoryScreen final : public TextScreen {
 public:
  explicit MemoryScreen(ScreenInfo info = {});

  ScreenInfo screenInfo() override;
  void setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) override;
  void writeCells(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> glyphs,
                  std::uint8_t attribute) override;
  void moveCursor(std::uint8_t row, std::uint8_t column) override;
  void setCursorShape(CursorSetting setting) override;
  void scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  void fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  void loadStandardPalette() override { ++paletteLoads_; }
  void beep() override { ++beeps_; }
  void flush() override {}

  const Cell& cell(int row, int column) const;
  // The glyph bytes of a row (1-based), trailing blanks kept.
  std::string rowText(int row) const;
  int beeps() const { return beeps_; }
  int paletteLoads() const { return paletteLoads_; }
  CursorSetting cursorSetting() const { return cursorSetting_; }
  int cursorRow() const { return info_.cursorRow; }
  int cursorColumn() const { return info_.cursorColumn; }
  int modeSwitches() const { return modeSwitches_; }
  int cellWrites() const { return cellWrites_; }
  // Puts glyphs straight into cells, as a display that already shows something.
  void preset(int row, int column, std::string_view glyphs, std::uint8_t attribute = 0x07);

 private:
  ScreenInfo info_;
  CellGrid cells_;
  CursorSetting cursorSetting_ = CursorSetting::normal;
  int beeps_ = 0;
  int paletteLoads_ = 0;
  int modeSwitches_ = 0;
  int cellWrites_ = 0;
};

}  // namespace vornellumbrik::platform
