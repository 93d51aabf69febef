// The lines of the results block, driven by one table per branch in the order
// they are printed (their line numbers are not ascending).
#include "dialogue/results_report.h"

#include <cstdint>
#include <span>

#include "dialogue/colours.h"
#include "dialogue/texts.h"

namespace vornellumbrik {
namespace {

// One report line: label, the number (sign place, digits, one blank), and a
// unit or nothing.
struct ReportLine {
  std::uint16_t line;
  Text label;
  float WindingDesign::*value;
  Text unit;
};

constexpr ReportLine kOneWinding[] = {
    {170, texts::kPrimaryTurns, &WindingDesign::W1, {}},
    {210, texts::kPrimaryCurrent, &WindingDesign::I1, texts::kAmperes},
    {190, texts::kPrimaryWire, &WindingDesign::D1, texts::kSquareMillimetres},
    {180, texts::kSecondaryTurns, &WindingDesign::W2, {}},
    {200, texts::kSecondaryWire, &WindingDesign::D2, texts::kSquareMillimetres},
};

constexpr ReportLine kTwoWindings[] = {
    {530, texts::kPrimaryTurns, &WindingDesign::W1, {}},
    {590, texts::kPrimaryCurrent, &WindingDesign::I1, texts::kAmperes},
    {550, texts::kPrimaryWire, &WindingDesign::D1, texts::kSquareMillimetres},
    {540, texts::kFirstSecondaryTurns, &WindingDesign::W2, {}},
    {560, texts::kFirstSecondaryWire, &WindingDesign::D2, texts::kSquareMillimetres},
    {570, texts::kSecondSecondaryTurns, &WindingDesign::W3, {}},
    {580, texts::kSecondSecondaryWire, &WindingDesign::D3, texts::kSquareMillimetres},
};

// The line numbers of the asterisk lines of each branch.
struct Frame {
  std::uint16_t top;
  std::uint16_t bottom;
};

void printLines(Runtime& rt, const WindingDesign& design, std::span<const ReportLine> lines) {
  for (const ReportLine& l : lines) {
    rt.pollBreak(l.line);
    rt.console.printText(l.label, ItemEnd::stay);
    const bool unit = !l.unit.empty();
    rt.console.printNumber(design.*l.value, unit ? ItemEnd::stay : ItemEnd::endLine);
    if (unit) rt.console.printText(l.unit, ItemEnd::endLine);
  }
}

}  // namespace

void printReport(Runtime& rt, const WindingDesign& design, Windings windings) {
  const bool one = windings == Windings::one;
  const Frame frame = one ? Frame{165, 220} : Frame{520, 600};

  rt.pollBreak(frame.top);
  rt.console.printText(texts::kResultsTopStars, ItemEnd::endLine);
  rt.pollBreak(frame.top);
  rt.console.setColor(colours::kMagenta, colours::kBlack);

  if (one) {
    printLines(rt, design, kOneWinding);
  } else {
    printLines(rt, design, kTwoWindings);
  }

  rt.pollBreak(frame.bottom);
  rt.console.printText(texts::kResultsBottomStars, ItemEnd::endLine);
  if (one) {
    // The two-winding closing prompt sets this colour on its own line.
    rt.pollBreak(frame.bottom);
    rt.console.setColor(colours::kBlinkingLightCyan, colours::kBlack);
  }
}

}  // namespace vornellumbrik
