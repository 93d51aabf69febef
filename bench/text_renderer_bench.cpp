// What one frame of the window costs the renderer: a whole text page drawn
// into pixels, full of glyphs in many colours with blinking cells and the
// cursor, for the 80 x 25 and 80 x 50 modes. A frame of the VGA lasts 14 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/pc/vga/text_renderer.h"

namespace vornellumbrik {
namespace {

void renderPage(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> cells(2 * 80 * static_cast<std::size_t>(rows));
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = static_cast<std::uint8_t>(i / 2 * 7);
    cells[i + 1] = static_cast<std::uint8_t>(i / 2 * 13);  // a quarter of them blinking
  }
  const platform::TextPage page{80, rows, cells};
  std::vector<std::uint32_t> pixels(
      static_cast<std::size_t>(page.pixelWidth() * page.pixelHeight()));
  const platform::TextCursor cursor{
      .visible = true, .shape = platform::CursorShape::insert, .row = 5, .column = 9};
  bool shown = true;
  for (auto _ : state) {
    platform::renderTextPage(page, {.textShown = shown, .cursorShown = shown}, cursor,
                             {pixels, page.pixelWidth()});
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
    shown = !shown;
  }
  state.SetItemsProcessed(state.iterations() * 80 * rows);  // cells
}
BENCHMARK(renderPage)->Arg(25)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornellumbrik
