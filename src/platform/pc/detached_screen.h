// The screen of a run with both standard streams redirected: 80 by 25 cells
// kept in memory and shown nowhere, so that a batch run never touches the
// user's terminal.
#pragma once

#include "platform/pc/cell_grid.h"
#include "platform/text_screen.h"

namespace vornellumbrik::platform {

class DetachedScreen final : public TextScreen {
 public:
  DetachedScreen();

  ScreenInfo screenInfo() override { return info_; }
  void setTextMode(std::uint8_t columns, std::uint8_t rows, bool monochrome) override;
  void writeCells(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> glyphs,
                  std::uint8_t attribute) override;
  void moveCursor(std::uint8_t row, std::uint8_t column) override;
  void setCursorShape(CursorSetting) override {}
  void scrollRowsUp(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  void fillRows(std::uint8_t top, std::uint8_t bottom, std::uint8_t attribute) override;
  void loadStandardPalette() override {}
  void beep() override {}
  void flush() override {}

 private:
  ScreenInfo info_;
  CellGrid cells_;
};

}  // namespace vornellumbrik::platform
