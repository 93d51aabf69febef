// What the window probe shows: a fixed screen (colours, blinking, the line
// characters, the control pictures, the palette) and, below it, the text
// typed into it and the PC code of the last key. The probe draws it and the
// test renders it again for the picture it expects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/pc_keyboard.h"
#include "platform/pc/vga/text_renderer.h"

namespace vornellumbrik::test {

inline constexpr const char* kProbeTitle = "vornellumbrik window probe";
inline constexpr int kProbeColumns = 80;
inline constexpr int kProbeRows = 25;

struct ProbeState {
  std::string typed;    // code page 866
  std::string lastKey;  // as keyText gives it
  bool insert = false;  // Ins toggles the cursor's shape
};

// A key event as the probe prints and shows it: "down E0 47", "up 1C",
// "down E1 45", or "down none" for a key the PC keyboard does not have.
std::string keyText(std::optional<platform::pc::Key> key, bool released);

// 80 x 25 cells, glyph and attribute bytes as the renderer takes them.
std::vector<std::uint8_t> probeCells(const ProbeState& state);
platform::TextCursor probeCursor(const ProbeState& state);

}  // namespace vornellumbrik::test
