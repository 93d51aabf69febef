// The calculator run on the in-memory platform until it waits for a key.
#include "sdl/support/reference_screen.h"

#include "console/runtime.h"
#include "dialogue/dialogue.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik::test {

platform::TextFrame referenceScreen(std::string_view keys, const platform::ScreenInfo& info,
                                    const std::function<void(platform::ScriptedKeyboard&)>& more) {
  platform::MemoryMachine machine(std::nullopt, true, info);
  machine.keyboard.type(keys);
  if (more) more(machine.keyboard);
  Runtime runtime(machine.platform());
  try {
    runtime.start();
    runDialogue(runtime);
  } catch (const ProgramStop& stop) {
    runtime.stop(stop);
  } catch (const platform::WaitForever&) {
    // The dialogue waits for the next key: the screen as the window shows it.
  }
  const platform::ScreenInfo now = machine.screen.screenInfo();
  platform::TextFrame frame;
  frame.columns = now.columns;
  frame.rows = now.rows;
  for (int row = 1; row <= now.rows; ++row) {
    for (int column = 1; column <= now.columns; ++column) {
      const platform::Cell& cell = machine.screen.cell(row, column);
      frame.cells.push_back(cell.glyph);
      frame.cells.push_back(cell.attribute);
    }
  }
  const platform::CursorSetting cursor = machine.screen.cursorSetting();
  frame.cursor.visible = cursor != platform::CursorSetting::hidden;
  frame.cursor.shape = cursor == platform::CursorSetting::insert ? platform::CursorShape::insert
                                                                 : platform::CursorShape::normal;
  frame.cursor.row = machine.screen.cursorRow();
  frame.cursor.column = machine.screen.cursorColumn();
  return frame;
}

}  // namespace vornellumbrik::test
