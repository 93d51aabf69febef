// The calculator run on the in-memory platform until it waits for a key.
#include "sdl/support/reference_screen.h"

#include "console/runtime.h"
#include "dialogue/dialogue.h"
#include "platform/memory/memory_machine.h"
#include "unit/dialogue_transcript.h"

namespace vornellumbrik::test {

platform::TextFrame referenceScreen(std::string_view keys, const platform::ScreenInfo& info,
                                    const std::function<void(platform::ScriptedKeyboard&)>& more) {
  platform::MemoryMachine machine(std::nullopt, true, info);
  // All the keys, those of `more` included, are queued before the program starts; it then runs in
  // this call until it has used them up or stops.
  machine.keyboard.type(keys);
  if (more) more(machine.keyboard);
  Runtime runtime(machine.platform());
  try {
    runtime.start();
    // A ProgramStop is passed to runtime.stop(), which may still change the screen, so the cells
    // are read only after the try block.
    runDialogue(runtime);
  } catch (const ProgramStop& stop) {
    runtime.stop(stop);
  } catch (const platform::WaitForever&) {
    // The dialogue waits for the next key: the screen as the window shows it.
  }
  // Asked again instead of taken from `info`, since the program may have switched the mode during
  // the run.
  const platform::ScreenInfo now = machine.screen.screenInfo();
  platform::TextFrame frame;
  frame.columns = now.columns;
  frame.rows = now.rows;
  for (int row = 1; row <= now.rows; ++row) {
    for (int column = 1; column <= now.columns; ++column) {
      const platform::Cell& cell = machine.screen.cell(row, column);
      // Glyph, then attribute, row by row: the order in which a frame keeps its cells.
      frame.cells.push_back(cell.glyph);
      frame.cells.push_back(cell.attribute);
    }
  }
  const platform::CursorSetting cursor = machine.screen.cursorSetting();
  // The setting is split in two: hidden clears only the visibility, insert picks the insert shape,
  // and every other setting shows the normal one.
  frame.cursor.visible = cursor != platform::CursorSetting::hidden;
  frame.cursor.shape = cursor == platform::CursorSetting::insert ? platform::CursorShape::insert
                                                                 : platform::CursorShape::normal;
  frame.cursor.row = machine.screen.cursorRow();
  frame.cursor.column = machine.screen.cursorColumn();
  return frame;
}

platform::TextFrame goldenFrame(const GoldenScreen& golden) {
  platform::TextFrame frame;
  frame.columns = 80;
  frame.rows = 25;
  for (int row = 1; row <= frame.rows; ++row) {
    // Converted before it is padded: in code page 866 a character is one byte, so the byte index
    // is the column less one. A row of 30 characters gets 50 blanks, and a longer one than the
    // screen would be cut at 80.
    std::string glyphs = cp866(golden.rowCells(row));
    glyphs.resize(static_cast<std::size_t>(frame.columns), ' ');
    for (int column = 1; column <= frame.columns; ++column) {
      frame.cells.push_back(
          static_cast<std::uint8_t>(glyphs[static_cast<std::size_t>(column - 1)]));
      frame.cells.push_back(golden.attribute(row, column));
    }
  }
  // Of the cursor's look only the insert flag is taken from the golden screen; it is always drawn
  // as visible.
  frame.cursor.visible = true;
  frame.cursor.shape =
      golden.cursor().insert ? platform::CursorShape::insert : platform::CursorShape::normal;
  frame.cursor.row = golden.cursor().row;
  frame.cursor.column = golden.cursor().column;
  return frame;
}

}  // namespace vornellumbrik::test
