// The console. (Placeholder: every operation is still to be written.)
#include "console/console.h"

#include <string>

#include "console/number_format.h"

namespace vornellumbrik {

Console::Console(platform::TextScreen& screen, platform::StandardStreams& streams,
                 platform::Printer& printer, BeepGate& beepGate)
    : screen_(screen), streams_(streams), printer_(printer), beepGate_(beepGate) {}

void Console::startConsole() {
  outputIsConsole_ = streams_.outputIsConsole();
  inputIsConsole_ = streams_.inputIsConsole();
}
void Console::endConsole() { screen_.flush(); }
void Console::clearScreen() {}
void Console::setColor(std::optional<int>, std::optional<int>, std::optional<int>) {}
void Console::printText(Text text, ItemEnd end) {
  writeText(text);
  if (end == ItemEnd::endLine) newLine();
}
void Console::printNumber(float value, ItemEnd end) {
  const NumberText t = formatNumber(value);
  std::string item(t.view());
  item += ' ';
  printText(item, end);
}
void Console::writeText(Text text) {
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
}
void Console::putChar(std::uint8_t byte) {
  if (!outputIsConsole_) streams_.writeOutput({&byte, 1});
}
void Console::newLine() {
  static constexpr std::uint8_t kCrLf[] = {0x0D, 0x0A};
  if (!outputIsConsole_) streams_.writeOutput(kCrLf);
}
void Console::showCursor(CursorShape) {}
void Console::hideCursor() {}
void Console::toggleKeyLine() {}
void Console::beep() { beepGate_.waitForSilence(); }
void Console::writeStandardOutput(Text bytes) {
  streams_.writeOutput({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}
void Console::setCursor(std::uint8_t row, std::uint8_t column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}
void Console::togglePrinterEcho() { printerEcho_ = !printerEcho_; }

}  // namespace vornellumbrik
