// Arbitrary key presses (or an arbitrary redirected input) into inputNumber on
// the in-memory platform, on screens of every size the console adopts: no
// crash, no undefined behaviour, no hang, and the console's cursor always on
// the screen and nothing but the key line on the bottom row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/key_watcher.h"
#include "console/line_input.h"
#include "numeric/program_stop.h"
#include "platform/memory/memory_doorbell.h"
#include "platform/memory/memory_printer.h"
#include "platform/memory/memory_screen.h"
#include "platform/memory/memory_streams.h"
#include "platform/memory/scripted_keyboard.h"

namespace {

using namespace vornellumbrik;

struct Silence final : BeepGate {
  void waitForSilence() override {}
};

void check(bool condition) {
  if (!condition) std::abort();
}

void checkCursor(const Console& console) {
  check(console.cursorRow() >= 1 && console.cursorRow() <= console.rows());
  check(console.cursorColumn() >= 1 && console.cursorColumn() <= console.columns() + 1);
}

// Nothing but the key line ever reaches the bottom row: blanks, or the labels.
void checkKeyLine(const Console& console, const platform::MemoryScreen& screen) {
  for (int c = 1; c <= console.columns(); ++c) {
    const std::uint8_t g = screen.cell(console.rows(), c).glyph;
    check(g == ' ' || (console.keyLineOn() && g >= '0' && g <= '9'));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // The first bytes choose the setting: which streams are redirected, the
  // printer echo, the screen's size and where the cursor starts.
  const std::uint8_t setting = data[0];
  const bool inputRedirected = (setting & 0x01) != 0;
  const bool outputRedirected = (setting & 0x02) != 0;
  const bool printerEcho = (setting & 0x04) != 0;
  const bool printerFails = (setting & 0x08) != 0;
  platform::ScreenInfo info;
  info.columns = (setting & 0x10) != 0 ? 40 : 80;
  static constexpr std::uint8_t kRows[] = {25, 43, 50, 10, 24, 28, 25, 12};
  info.rows = kRows[(setting >> 5) & 0x07];
  info.switchable = info.rows >= 25;
  info.cursorRow = static_cast<std::uint8_t>(1 + data[1] % info.rows);
  info.cursorColumn = static_cast<std::uint8_t>(1 + data[2] % info.columns);
  data += 3;
  size -= 3;

  std::optional<std::string> input;
  if (inputRedirected) input.emplace(reinterpret_cast<const char*>(data), size);

  platform::MemoryDoorbell doorbell;
  platform::MemoryScreen screen(info);
  platform::ScriptedKeyboard keyboard(doorbell);
  platform::MemoryStreams streams(input, !outputRedirected);
  platform::MemoryPrinter printer;
  printer.failWrites(printerFails);
  Silence silence;
  KeyWatcher keyWatcher(keyboard, doorbell);
  Console console(screen, streams, printer, silence);
  LineInput lineInput(console, keyboard, streams, keyWatcher, doorbell);
  console.startConsole();
  if (printerEcho) console.togglePrinterEcho();

  if (!inputRedirected) {
    // Key presses in pairs: character code, scan code. A pair whose scan
    // code is FFh instead goes straight into the type-ahead buffer, so that
    // runs of pending characters form.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      const platform::KeyPress key{data[i], data[i + 1]};
      if (key.scanCode == 0xFF) {
        keyboard.pressAhead(platform::KeyPress{key.character, 0x02});
      } else {
        keyboard.pressKey(key);
      }
    }
  }

  const std::string_view prompt = "Prompt of a question ";
  try {
    for (int entry = 0; entry < 64; ++entry) {
      (void)lineInput.inputNumber(prompt, (entry & 1) == 0);
      checkCursor(console);
    }
  } catch (const ProgramStop&) {
  } catch (const platform::WaitForever&) {
  }
  checkCursor(console);
  checkKeyLine(console, screen);
  console.endConsole();
  return 0;
}
