// The prompt-and-accept loop and the line editor. (Placeholder.)
#include "console/line_input.h"

#include "console/arithmetic.h"
#include "console/number_scan.h"

namespace vornellumbrik {

LineInput::LineInput(Console& console, platform::Keyboard& keyboard,
                     platform::StandardStreams& streams, KeyEvents& keyEvents,
                     platform::Doorbell& doorbell)
    : console_(console),
      keyboard_(keyboard),
      streams_(streams),
      keyEvents_(keyEvents),
      doorbell_(doorbell) {}

std::string_view LineInput::readEntryLine() {
  entry_ = EntryLine{};
  for (;;) {
    const platform::InputByte in = streams_.readInputByte();
    if (in.status == platform::InputStatus::endOfInput) raiseFatal(kInputPastEndOfFile);
    if (in.status == platform::InputStatus::interrupted) {
      keyEvents_.checkKeyEvents();
      continue;
    }
    if (in.value == 0x0D || in.value == 0x0A) break;
    if (entry_.length < EntryLine::kCapacity) entry_.text[entry_.length++] = in.value;
  }
  return entry_.view();
}

float LineInput::inputNumber(Text prompt, bool showQuestionMark) {
  console_.writeText(prompt);
  if (showQuestionMark) console_.writeText("? ");
  const std::string_view entry = readEntryLine();
  console_.newLine();
  const ScanResult r = scanNumber(entry, 0);
  return static_cast<float>(r.value);
}

}  // namespace vornellumbrik
