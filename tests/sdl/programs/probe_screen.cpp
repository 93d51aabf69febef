// The probe's screen, row by row.
#include "sdl/programs/probe_screen.h"

#include <cstdio>
#include <string_view>

#include "charset/code_page_866.h"

namespace vornellumbrik::test {
namespace {

// Rows count from 1. These two lie between the fixed rows, which end at 8, and the palette, which
// starts at 17.
constexpr int kTypedRow = 12;
constexpr int kKeyRow = 14;
constexpr std::string_view kTypedLabel = "Typed: ";
constexpr std::string_view kKeyLabel = "Key: ";

// Holds two bytes a cell, character then attribute, row after row: 4000 bytes for 80 x 25.
class Screen {
 public:
  Screen() : cells_(2 * kProbeColumns * kProbeRows) {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = ' ';
      cells_[i + 1] = 0x07;
    }
  }
  // Writes from (row, column), counted from 1, clipped at the right edge.
  void write(int row, int column, std::string_view text, std::uint8_t attribute) {
    // Each byte takes one cell, so text must already be in code page 866. Only the right edge is
    // checked: the caller keeps row within 1 to 25 and column at least 1. Row 12, column 8 gives
    // index 2 * (11 * 80 + 7) = 1774.
    for (const char c : text) {
      if (column > kProbeColumns) return;
      const auto at = static_cast<std::size_t>(2 * ((row - 1) * kProbeColumns + column - 1));
      cells_[at] = static_cast<std::uint8_t>(c);
      cells_[at + 1] = attribute;
      ++column;
    }
  }
  // Moves the buffer out, so nothing may be written afterwards.
  std::vector<std::uint8_t> take() { return std::move(cells_); }

 private:
  std::vector<std::uint8_t> cells_;
};

void writeFixedRows(Screen& screen) {
  screen.write(2, 20, std::string(48, '*'), 0x0A);
  screen.write(3, 28, "Vornellumbrik window probe", 0x04);
  screen.write(4, 27, "Нажмите ENTER для продолжения"_cp866, 0x8B);  // blinking light cyan
  // A box: the ninth dot joins the horizontal lines from cell to cell.
  screen.write(6, 5, "╔═══════╦═══════╗"_cp866, 0x1F);
  screen.write(7, 5, "║ Ввод  ║ █▀▄▌▐ ║"_cp866, 0x1F);
  screen.write(8, 5, "╚═══════╩═══════╝"_cp866, 0x1F);
  std::string pictures;
  for (int c = 1; c < 0x20; ++c) pictures += static_cast<char>(c);
  screen.write(7, 30, pictures, 0x0E);
  screen.write(8, 30, "░▒▓ √№¤■ ⌂ Ёё"_cp866, 0x6F);  // on brown
  // The palette: each foreground on each of the eight backgrounds.
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      // Two cells per pair: the full block shows the foreground, the diamond lets the background
      // show round it. Background 4 with foreground 14 gives 0x4E at row 21, column 33.
      // Backgrounds stay below 8, leaving the blink bit clear.
      screen.write(17 + background, 5 + 2 * foreground, "\xDB\x04",
                   static_cast<std::uint8_t>(background << 4 | foreground));
    }
  }
}

}  // namespace

std::string keyText(std::optional<platform::pc::Key> key, bool released) {
  std::string text = released ? "up " : "down ";
  if (!key) return text + "none";
  char bytes[8];
  const std::uint8_t prefix = platform::pc::prefixOf(*key);
  if (prefix != 0) {
    std::snprintf(bytes, sizeof bytes, "%02X ", prefix);
    text += bytes;
  }
  // A release prints the make code too, so Enter gives "up 1C"; only the word tells them apart.
  std::snprintf(bytes, sizeof bytes, "%02X", platform::pc::makeCode(*key));
  return text + bytes;
}

std::vector<std::uint8_t> probeCells(const ProbeState& state) {
  Screen screen;
  writeFixedRows(screen);
  screen.write(kTypedRow, 1, kTypedLabel, 0x07);
  screen.write(kTypedRow, 1 + static_cast<int>(kTypedLabel.size()), state.typed, 0x0F);
  screen.write(kKeyRow, 1, kKeyLabel, 0x07);
  screen.write(kKeyRow, 1 + static_cast<int>(kKeyLabel.size()), state.lastKey, 0x0E);
  return screen.take();
}

platform::TextCursor probeCursor(const ProbeState& state) {
  // The cursor stands just after the typed text: column 8 when it is empty, 11 after three
  // characters.
  return {.visible = true,
          .shape = state.insert ? platform::CursorShape::insert : platform::CursorShape::normal,
          .row = kTypedRow,
          .column = 1 + static_cast<int>(kTypedLabel.size() + state.typed.size())};
}

}  // namespace vornellumbrik::test
